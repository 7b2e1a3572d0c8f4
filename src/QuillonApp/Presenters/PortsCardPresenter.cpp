/*
 * Free functions giving the ports card's field names, text parser, submission and texts. Each
 * field name comes from its own switch. submit() parses the four texts in field order, writes them
 * into the current settings through StudioPorts and validates them with TorConfigGenerator.
 * reconnectNote() gives no value, rather than an empty text, when no note applies. texts() bundles
 * the card's fixed strings for the given language.
 */
#include "QuillonApp/Presenters/PortsCardPresenter.h"

#include "TaviKit/Localization/TaviText.h"
#include "QuillonCore/Engine/TorConfigGenerator.h"

namespace PortsCardPresenter {

QString fieldId(PortField field)
{
    switch (field) {
    case PortField::socks:
        return QStringLiteral("socks");
    case PortField::control:
        return QStringLiteral("control");
    case PortField::httpBridge:
        return QStringLiteral("httpBridge");
    case PortField::dns:
        // dns falls through to the return below, so any value outside the first three also yields
        // "dns" instead of an empty text.
        break;
    }
    return QStringLiteral("dns");
}

QString fieldLabel(PortField field)
{
    switch (field) {
    case PortField::socks:
        return QStringLiteral("SOCKS5");
    case PortField::control:
        return QStringLiteral("ControlPort");
    case PortField::httpBridge:
        return QStringLiteral("HTTP Bridge");
    case PortField::dns:
        return QStringLiteral("DNSPort");
    }
    // An empty label only for a value outside the four enumerators.
    return {};
}

QString portName(PortField field)
{
    switch (field) {
    case PortField::socks:
        return QStringLiteral("SOCKS");
    case PortField::control:
        return QStringLiteral("Control");
    case PortField::httpBridge:
        return QStringLiteral("HTTP Bridge");
    case PortField::dns:
        return QStringLiteral("DNS");
    }
    return {};
}

std::optional<qint64> parsePortText(QStringView text)
{
    QStringView digits = text;
    // Strips a single leading sign. "-1" passes here and is left for the range check in submit.
    if (!digits.isEmpty() && (digits.front() == QLatin1Char('+') || digits.front() == QLatin1Char('-')))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return std::nullopt;
    // Rejects anything but ASCII digits, including spaces anywhere in the text.
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    // The form is checked; the conversion only adds the range (overflow fails).
    bool ok = false;
    // Parses the full text with its sign; digit strings beyond the qint64 range set ok to false.
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

PortSubmission submit(const std::array<QString, 4> &texts, const TorSettings &current, TaviLanguage language)
{
    std::array<qint64, 4> ports{};
    for (std::size_t i = 0; i < portFields.size(); ++i) {
        const auto port = parsePortText(texts[i]);
        // Stops at the first unparsable field and quotes its text. "x" in the DNS field gives
        // "Invalid DNS port 'x'…".
        if (!port) {
            const QString name = portName(portFields[i]);
            return {std::nullopt,
                    taviText(QStringLiteral("Invalid ") + name + QStringLiteral(" port '") + texts[i]
                                 + QStringLiteral("'. Enter a whole number between 1024 and 65535."),
                             QStringLiteral("Geçersiz ") + name + QStringLiteral(" portu '") + texts[i]
                                 + QStringLiteral("'. 1024 ile 65535 arasında bir tam sayı girin."),
                             language)};
        }
        ports[i] = *port;
    }
    // Only the four ports change; all other settings are copied from current.
    const TorSettings candidate = StudioPorts{ports[0], ports[1], ports[2], ports[3]}.appliedTo(current);
    try {
        // The port range and uniqueness are enforced only here, and a failure returns the
        // exception's localized description.
        TorConfigGenerator::validatePorts(candidate);
    } catch (const TorConfigValidationError &error) {
        return {std::nullopt, error.description(language)};
    }
    return {candidate, QString()};
}

std::optional<QString> reconnectNote(const TorConnectionState &state, const TorSettings &saved,
                                     const std::optional<StudioPorts> &applied, TaviLanguage language)
{
    // Any one of the three conditions suppresses the note. An inactive connection with different
    // ports gives no value.
    if (!state.isActive() || !applied || *applied == StudioPorts::fromSettings(saved))
        return std::nullopt;
    return taviText(QStringLiteral("Reconnect Tor to apply"), QStringLiteral("Uygulamak için Tor'u yeniden bağlayın"),
                    language);
}

Texts texts(TaviLanguage language)
{
    // The four values fill Texts in order: title, title symbol, Save Ports label, save symbol.
    return {
        taviText(QStringLiteral("Isolated Loopback Ports (127.0.0.1)"), QStringLiteral("İzole Loopback Portları (127.0.0.1)"),
                 language),
        QStringLiteral("network"),
        taviText(QStringLiteral("Save Ports"), QStringLiteral("Portları Kaydet"), language),
        QStringLiteral("checkmark"),
    };
}

} // namespace PortsCardPresenter
