/*
 * Builds an identity key and a criticality check for one budget warning, and moves the warning to
 * and from JSON with the same four keys.
 */
#include "TaviKit/Credits/TaviBudgetWarning.h"

#include "TaviKit/Utilities/TaviJsonObjectWriter.h"

QString TaviBudgetWarning::id() const
{
    const QChar bar = QLatin1Char('|');
    // An absent app and an empty app give the same id, so two such warnings that match otherwise
    // count as one.
    return kind + bar + severity + bar + app.value_or(QString()) + bar + message;
}

bool TaviBudgetWarning::isCritical() const
{
    // QString::toLower maps by Unicode, never by the locale.
    return severity.toLower() == QLatin1String("critical");
}

TaviBudgetWarning TaviBudgetWarning::decode(const TaviJsonDecoder &json)
{
    TaviBudgetWarning warning;
    warning.kind = json.string("kind");
    warning.severity = json.string("severity");
    warning.app = json.optionalString("app");
    warning.message = json.string("message");
    return warning;
}

QByteArray TaviBudgetWarning::toJson() const
{
    TaviJsonObjectWriter writer;
    writer.string("kind", kind).string("severity", severity).string("app", app).string("message", message);
    return *writer.finish();
}
