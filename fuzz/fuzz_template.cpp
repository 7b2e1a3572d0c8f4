// Catalogue templates: the input is an English pattern, an English text and a
// translated pattern, split at NUL bytes. With the pattern as its own translation,
// a text that fits comes back unchanged, whatever the captured pieces hold (each
// placeholder is filled once, from the text).
#include "FuzzSupport.h"

#include "TaviKit/Localization/CompiledTemplate.h"

#include <algorithm>

namespace {

QString placeholder(int index)
{
    return QLatin1Char('{') + QString::number(index) + QLatin1Char('}');
}

// True when no literal of the pattern looks like one of its placeholders, so the
// pattern as a translation holds each placeholder exactly where it was cut out.
bool literalsHoldNoPlaceholder(const CompiledTemplate &compiled)
{
    const QStringList &literals = compiled.sourceLiterals();
    for (int j = 0; j < compiled.placeholderCount(); ++j) {
        const QString marker = placeholder(j);
        if (std::any_of(literals.cbegin(), literals.cend(), [&](const QString &l) { return l.contains(marker); }))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = QuillonFuzz::split(QuillonFuzz::bytes(data, size), 3);
    const QString source = QString::fromUtf8(parts.at(0));
    const QString text = QString::fromUtf8(parts.at(1));
    const QString target = QString::fromUtf8(parts.at(2));

    if (const std::optional<CompiledTemplate> compiled = CompiledTemplate::compile(source, target)) {
        FUZZ_CHECK(compiled->placeholderCount() >= 1);
        FUZZ_CHECK(compiled->sourceLiterals().size() == compiled->placeholderCount() + 1);
        FUZZ_CHECK(compiled->literalWeight() >= 2);
        (void)compiled->apply(text);
        (void)compiled->apply(compiled->sourceLiterals().join(text));
    }

    if (const std::optional<CompiledTemplate> identity = CompiledTemplate::compile(source, source)) {
        if (literalsHoldNoPlaceholder(*identity)) {
            if (const std::optional<QString> result = identity->apply(text))
                FUZZ_CHECK_MSG(*result == text, QStringLiteral("'%1' became '%2'").arg(text, *result));
        }
    }
    return 0;
}
