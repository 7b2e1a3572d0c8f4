#pragma once

#include "TaviKit/Localization/TaviLanguage.h"
#include "QuillonApp/Presenters/StudioPorts.h"
#include "QuillonCore/Models/TorConnectionState.h"
#include "QuillonCore/Models/TorSettings.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>

// What the ports card of the Leak Shield tab shows: its title, the four port fields, the Save Ports
// button and the note shown while a running connection still uses other ports than the saved
// ones; and what Save Ports sends.
struct PortsCard
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString titleSymbol MEMBER titleSymbol)
    Q_PROPERTY(QStringList fieldIds MEMBER fieldIds)
    Q_PROPERTY(QStringList fieldLabels MEMBER fieldLabels)
    Q_PROPERTY(QString saveButton MEMBER saveButton)
    Q_PROPERTY(QString saveSymbol MEMBER saveSymbol)
    Q_PROPERTY(QString reconnectNote MEMBER reconnectNote)

public:
    struct Inputs
    {
        TorConnectionState state;
        TorSettings settings; // the saved ones
        // The ports the running connection was started with (absent when none was captured).
        std::optional<StudioPorts> appliedPorts;
        TaviLanguage language = TaviLanguage::en;
    };

    // The fields in their order on the card (and in every message): SOCKS, control, HTTP bridge, DNS.
    enum class PortField { socks, control, httpBridge, dns };
    static constexpr std::array<PortField, 4> portFields{PortField::socks, PortField::control, PortField::httpBridge,
                                                         PortField::dns};

    QString title;
    QString titleSymbol;
    QStringList fieldIds;    // fieldId() of each field, in field order
    QStringList fieldLabels; // fieldLabel() of each field, in field order
    QString saveButton;
    QString saveSymbol;
    // "Reconnect Tor to apply" while a connection is active on other ports than the saved ones;
    // empty otherwise.
    QString reconnectNote;

    bool operator==(const PortsCard &) const = default;

    static PortsCard build(const Inputs &inputs);

    // The field's name in the view: "socks", "control", "httpBridge", "dns".
    static QString fieldId(PortField field);
    // The field's label on the card: "SOCKS5", "ControlPort", "HTTP Bridge", "DNSPort" (every language).
    static QString fieldLabel(PortField field);
    // The port's name in messages, as the port validation names it: "SOCKS", "Control", "HTTP Bridge", "DNS".
    static QString portName(PortField field);

    // A decimal integer: an optional single "+" or "-", then one or more ASCII digits and nothing
    // else, within the signed 64-bit range. Anything else (spaces included) gives no value.
    static std::optional<qint64> parsePortText(QStringView text);

    // What Save Ports hands on: the settings to save (the current ones with the four ports
    // replaced), or one error text for the toast. Nothing is saved on an error.
    struct PortSubmission
    {
        std::optional<TorSettings> settings;
        QString errorText;

        bool isValid() const { return settings.has_value(); }
    };

    // Parses the four texts (in field order; the first that does not parse is named with its
    // text), then checks the ports with the engine's port rules (range 1024...65535, no port twice).
    static PortSubmission submit(const std::array<QString, 4> &texts, const TorSettings &current,
                                 TaviLanguage language);
};
