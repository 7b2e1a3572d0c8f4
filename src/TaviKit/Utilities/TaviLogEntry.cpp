/*
 * Turns a log entry into one compact JSON line and back. Reading refuses the line unless all seven
 * members are strings and the level is one that TaviLogLevel knows.
 */
#include "TaviKit/Utilities/TaviLogEntry.h"

#include <QJsonDocument>
#include <QJsonObject>

QByteArray TaviLogEntry::toJsonLine() const
{
    // QJsonObject keeps its keys sorted, which is the order the file uses.
    const QJsonObject object{
        {QStringLiteral("build"), build},
        {QStringLiteral("category"), category},
        {QStringLiteral("id"), id},
        {QStringLiteral("level"), level.toRaw()},
        {QStringLiteral("message"), message},
        {QStringLiteral("timestamp"), timestamp},
        {QStringLiteral("version"), version},
    };
    // Compact output has no spaces and no line breaks, so each entry stays on a single line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<TaviLogEntry> TaviLogEntry::fromJsonLine(const QByteArray &line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    static const char *const keys[] = {"build", "category", "id", "level", "message", "timestamp", "version"};
    // A missing member reads as undefined, which is not a string, so absence, null and numbers all
    // refuse the line; extra members are ignored.
    for (const char *key : keys) {
        if (!object.value(QLatin1String(key)).isString())
            return std::nullopt;
    }
    // The match is exact: "WARN" or "warning" refuses the line.
    const auto level = TaviLogLevel::fromRaw(object.value(QLatin1String("level")).toString());
    if (!level)
        return std::nullopt;
    TaviLogEntry entry;
    entry.id = object.value(QLatin1String("id")).toString();
    entry.timestamp = object.value(QLatin1String("timestamp")).toString();
    entry.level = *level;
    entry.category = object.value(QLatin1String("category")).toString();
    entry.message = object.value(QLatin1String("message")).toString();
    entry.version = object.value(QLatin1String("version")).toString();
    entry.build = object.value(QLatin1String("build")).toString();
    return entry;
}
