// Version texts (TaviSemVer, TaviAppVersion) and the JSON form of a version. The
// input is two texts split at a NUL byte; the whole input is also read as a JSON
// object. A parsed version reads back from its own text; every step forward is
// larger or refused with the kit's own error; a transition check fails only with
// TaviSemVerError.
#include "FuzzSupport.h"

#include "TaviKit/Platform/TaviBundle.h"
#include "TaviKit/Utilities/TaviAppVersion.h"
#include "TaviKit/Utilities/TaviJsonObjectReader.h"
#include "TaviKit/Utilities/TaviSemVer.h"
#include "TaviKit/Utilities/TaviSemVerError.h"

namespace {

void checkSteps(const TaviSemVer &version)
{
    for (const TaviVersionBumpKind kind : TaviVersionBumpKinds::allCases()) {
        try {
            const TaviSemVer next = version.bumped(kind);
            if (kind == TaviVersionBumpKind::build)
                FUZZ_CHECK(next == version);
            else
                FUZZ_CHECK(next > version);
            TaviSemVer::validateTransition(version, next, kind);
        } catch (const TaviSemVerError &error) {
            FUZZ_CHECK(error.kind() == TaviSemVerError::Kind::componentOverflow);
        }
    }
}

std::optional<TaviSemVer> checkText(const QString &text)
{
    const std::optional<TaviSemVer> version = TaviSemVer::fromString(text);
    try {
        const TaviSemVer parsed = TaviSemVer::parse(text);
        FUZZ_CHECK(version && parsed == *version);
    } catch (const TaviSemVerError &error) {
        FUZZ_CHECK(!version && error.kind() == TaviSemVerError::Kind::invalidFormat);
    }

    // The same text as the version of a bundle.
    const TaviBundle bundle({}, {}, {{QStringLiteral("CFBundleShortVersionString"), text},
                                     {QStringLiteral("CFBundleVersion"), text}});
    const TaviAppVersion app = TaviAppVersion::current(bundle);
    FUZZ_CHECK(app.shortVersion == (text.trimmed().isEmpty() ? QStringLiteral("1.0.0") : text.trimmed()));
    FUZZ_CHECK(app.semVer() == TaviSemVer::fromString(app.shortVersion));
    (void)app.tag();
    (void)app.detailedDisplay();

    if (!version)
        return std::nullopt;
    FUZZ_CHECK(version->major >= 0 && version->minor >= 0 && version->patch >= 0);
    FUZZ_CHECK(TaviSemVer::fromString(version->description()) == version);
    FUZZ_CHECK(TaviSemVer::fromJson(version->toJson()) == version);
    checkSteps(*version);
    return version;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QuillonFuzz::bytes(data, size);
    const QList<QByteArray> parts = QuillonFuzz::split(input, 2);
    const std::optional<TaviSemVer> from = checkText(QString::fromUtf8(parts.at(0)));
    const std::optional<TaviSemVer> to = checkText(QString::fromUtf8(parts.at(1)));
    if (from && to) {
        for (const TaviVersionBumpKind kind : TaviVersionBumpKinds::allCases()) {
            try {
                TaviSemVer::validateTransition(*from, *to, kind);
                FUZZ_CHECK(from->bumped(kind) == *to);
            } catch (const TaviSemVerError &) {
            }
        }
    }

    if (const std::optional<QJsonObject> object = TaviJsonObjectReader::parseObject(input)) {
        if (const std::optional<TaviSemVer> version = TaviSemVer::fromJson(*object)) {
            FUZZ_CHECK(TaviSemVer::fromJson(version->toJson()) == version);
            (void)version->description();
            (void)TaviSemVer::fromString(version->description());
        }
    }
    return 0;
}
