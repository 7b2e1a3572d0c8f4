#pragma once

#include "TaviKit/Localization/TaviLanguage.h"
#include "QuillonApp/Presenters/PortsCard.h"
#include "QuillonCore/Models/TorSettings.h"

#include <QString>

// The ports card's form: the four texts exactly as typed. A new form holds the default ports
// until it copies the saved ones once, when its tab first comes on screen; from then on it keeps
// the user's unsaved texts and does not follow the settings.
class PortEditorState
{
public:
    QString socksPortText = QStringLiteral("9150");
    QString controlPortText = QStringLiteral("9151");
    QString httpBridgePortText = QStringLiteral("8118");
    QString dnsPortText = QStringLiteral("9153");
    bool synced = false;

    // Copies the four ports as decimal text and marks the form synced (whatever it was before).
    void sync(const TorSettings &settings);
    // sync() unless the form is synced already; true when it copied.
    bool syncIfNeeded(const TorSettings &settings);

    QString text(PortsCard::PortField field) const;
    void setText(PortsCard::PortField field, const QString &text);

    // What Save Ports sends: PortsCard::submit over the four texts. The texts stay as typed.
    PortsCard::PortSubmission submission(const TorSettings &current, TaviLanguage language) const;

    bool operator==(const PortEditorState &other) const = default;
};
