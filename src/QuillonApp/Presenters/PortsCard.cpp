/*
 * Provides the four port fields' names from one table, a strict parser for typed port text, the
 * path from four texts to validated settings, and the card's texts. submit() parses the texts in
 * field order and stops at the first failure. It then writes the ports into the current settings
 * through StudioPorts and checks them with TorConfigGenerator::validatePorts, turning its
 * exception into the error text. build() does not read the form; it compares the applied ports
 * with the saved settings only for the reconnect note.
 */
#include "QuillonApp/Presenters/PortsCard.h"

#include "TaviKit/Localization/TaviText.h"
#include "QuillonCore/Engine/TorConfigGenerator.h"

#include <array>

namespace {

using PortField = PortsCard::PortField;

// A field's name in the view, its label on the card and its name in messages.
struct FieldNames
{
    PortField field;
    const char *id;
    const char *label;
    const char *portName;
};

// Rows are looked up by the enum's value, so each row's position must equal its field. The
// static_assert below enforces this at compile time.
constexpr std::array<FieldNames, 4> kFieldNames{{
    {PortField::socks, "socks", "SOCKS5", "SOCKS"},
    {PortField::control, "control", "ControlPort", "Control"},
    {PortField::httpBridge, "httpBridge", "HTTP Bridge", "HTTP Bridge"},
    {PortField::dns, "dns", "DNSPort", "DNS"},
}};
static_assert(kFieldNames[size_t(PortField::socks)].field == PortField::socks &&
              kFieldNames[size_t(PortField::control)].field == PortField::control &&
              kFieldNames[size_t(PortField::httpBridge)].field == PortField::httpBridge &&
              kFieldNames[size_t(PortField::dns)].field == PortField::dns);

const FieldNames &namesOf(PortField field)
{
    // Indexes without a bounds check, so the field must be one of the four enumerators.
    return kFieldNames[size_t(field)];
}

} // namespace

QString PortsCard::fieldId(PortField field)
{
    return QString::fromLatin1(namesOf(field).id);
}

QString PortsCard::fieldLabel(PortField field)
{
    return QString::fromLatin1(namesOf(field).label);
}

QString PortsCard::portName(PortField field)
{
    return QString::fromLatin1(namesOf(field).portName);
}

std::optional<qint64> PortsCard::parsePortText(QStringView text)
{
    QStringView digits = text;
    // Strips one sign only. "+9150" and "-1" pass the form check, while "++1" fails because the
    // second '+' is not a digit.
    if (!digits.isEmpty() && (digits.front() == QLatin1Char('+') || digits.front() == QLatin1Char('-')))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return std::nullopt;
    // Only ASCII '0' to '9' pass, so texts such as " 9150" or "9150 " give no value here.
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    // The form is checked; the conversion only adds the range (overflow fails).
    bool ok = false;
    // Converts the whole text including its sign. "99999999999999999999" passes the form check but
    // overflows qint64, so ok is false.
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

PortsCard::PortSubmission PortsCard::submit(const std::array<QString, 4> &texts, const TorSettings &current, TaviLanguage language)
{
    std::array<qint64, 4> ports{};
    for (std::size_t i = 0; i < portFields.size(); ++i) {
        const auto port = parsePortText(texts[i]);
        // Returns at the first bad field, quoting its raw text; later fields go unchecked. Texts
        // {"9150", "abc", …} give "Invalid Control port 'abc'…".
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
    // Only the four ports are replaced, and every other setting comes from current.
    const TorSettings candidate = StudioPorts{ports[0], ports[1], ports[2], ports[3]}.appliedTo(current);
    try {
        // Range and duplicate checks happen only here. "80" or "-1" parse fine and are rejected at
        // this point with the generator's own message.
        TorConfigGenerator::validatePorts(candidate);
    } catch (const TorConfigValidationError &error) {
        return {std::nullopt, error.description(language)};
    }
    return {candidate, QString()};
}

PortsCard PortsCard::build(const Inputs &in)
{
    PortsCard card;
    card.title = taviText(QStringLiteral("Isolated Loopback Ports (127.0.0.1)"),
                          QStringLiteral("İzole Loopback Portları (127.0.0.1)"), in.language);
    card.titleSymbol = QStringLiteral("network");
    // Both lists are filled in portFields order, so index i names the same field in each.
    for (const PortField field : portFields) {
        card.fieldIds << fieldId(field);
        card.fieldLabels << fieldLabel(field);
    }
    card.saveButton = taviText(QStringLiteral("Save Ports"), QStringLiteral("Portları Kaydet"), in.language);
    card.saveSymbol = QStringLiteral("checkmark");
    // The note needs an active connection, captured applied ports, and a difference from the saved
    // ports. Running on SOCKS 9250 while 9150 is saved shows it; an inactive state never does.
    if (in.state.isActive() && in.appliedPorts && *in.appliedPorts != StudioPorts::fromSettings(in.settings)) {
        card.reconnectNote = taviText(QStringLiteral("Reconnect Tor to apply"),
                                      QStringLiteral("Uygulamak için Tor'u yeniden bağlayın"), in.language);
    }
    return card;
}
