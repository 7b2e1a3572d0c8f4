/*
 * Holds the ports form's four texts and moves them between saved settings and PortsCard::submit.
 * sync() overwrites every text from the settings. syncIfNeeded() does this only the first time, so
 * later calls leave the user's unsaved edits alone. submission() passes the texts in PortsCard's
 * field order, so errors name the right port.
 */
#include "QuillonApp/Presenters/PortEditorState.h"

using PortField = PortsCard::PortField;

void PortEditorState::sync(const TorSettings &settings)
{
    // Plain decimal with no grouping, for example 9150 becomes "9150", so the text parses back
    // unchanged.
    socksPortText = QString::number(settings.socksPort);
    controlPortText = QString::number(settings.controlPort);
    httpBridgePortText = QString::number(settings.httpBridgePort);
    dnsPortText = QString::number(settings.dnsPort);
    synced = true;
}

bool PortEditorState::syncIfNeeded(const TorSettings &settings)
{
    // Once synced, later changes to the saved settings do not reach the form. Only an explicit
    // sync() refreshes it.
    if (synced)
        return false;
    sync(settings);
    return true;
}

QString PortEditorState::text(PortField field) const
{
    switch (field) {
    case PortField::socks:
        return socksPortText;
    case PortField::control:
        return controlPortText;
    case PortField::httpBridge:
        return httpBridgePortText;
    case PortField::dns:
        return dnsPortText;
    }
    // Reached only for a value outside the four enumerators, and gives an empty text.
    return {};
}

void PortEditorState::setText(PortField field, const QString &text)
{
    switch (field) {
    case PortField::socks:
        socksPortText = text;
        break;
    case PortField::control:
        controlPortText = text;
        break;
    case PortField::httpBridge:
        httpBridgePortText = text;
        break;
    case PortField::dns:
        dnsPortText = text;
        break;
    }
}

PortsCard::PortSubmission PortEditorState::submission(const TorSettings &current, TaviLanguage language) const
{
    // The brace order socks, control, httpBridge, dns must match PortsCard::portFields, which
    // submit indexes in parallel.
    return PortsCard::submit({socksPortText, controlPortText, httpBridgePortText, dnsPortText}, current, language);
}
