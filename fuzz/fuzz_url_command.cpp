// quillon:// URLs as another program hands them to us. A country command only
// ever carries "AUTO" or two letters A-Z, and every command reads back from its
// plain URL form.
#include "FuzzSupport.h"

#include "QuillonCore/Engine/TorURLCommand.h"

#include <QUrl>

#include <algorithm>

namespace {

// Builds one fixed URL per kind, appending only the country code, so check() can require that
// parsing it gives back an equal command.
QString plainForm(const TorURLCommand &command)
{
    switch (command.kind()) {
    case TorURLCommand::Connect:
        return QStringLiteral("quillon://connect");
    case TorURLCommand::Disconnect:
        return QStringLiteral("quillon://disconnect");
    case TorURLCommand::Toggle:
        return QStringLiteral("quillon://toggle");
    case TorURLCommand::NewIdentity:
        return QStringLiteral("quillon://newnym");
    case TorURLCommand::Country:
        return QStringLiteral("quillon://country?code=") + command.code();
    // Open leaves the switch and reaches the return below, as does any value outside the listed
    // cases.
    case TorURLCommand::Open:
        break;
    }
    return QStringLiteral("quillon://open");
}

// Accepts "AUTO" or exactly two characters from 'A' to 'Z'; "de" or "DEU" fail.
bool isCountryCode(const QString &code)
{
    if (code == QLatin1String("AUTO"))
        return true;
    return code.size() == 2 && std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
}

void check(const QUrl &url)
{
    const std::optional<TorURLCommand> command = TorURLCommand::parse(url);
    if (!command)
        return;
    if (command->kind() == TorURLCommand::Country)
        FUZZ_CHECK_MSG(isCountryCode(command->code()), command->code());
    else
        FUZZ_CHECK(command->code().isEmpty());
    FUZZ_CHECK_MSG(TorURLCommand::parse(QUrl(plainForm(*command))) == command, url.toString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QuillonFuzz::text(data, size);
    // The same text is parsed in the default tolerant mode and in strict mode, because the two can
    // build different URLs from it.
    check(QUrl(text));
    check(QUrl(text, QUrl::StrictMode));
    return 0;
}
