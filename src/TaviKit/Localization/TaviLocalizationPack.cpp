/*
 * Converts language packs between JSON and the pack struct, in two shapes. In the structured
 * shape, fromJson checks syntax and that the top level is an object, then fromJsonObject reads
 * each field. A field that is absent or null keeps its default, and a field of the wrong type
 * rejects the whole pack. In the flat shape, the object itself is the string table. Writing always
 * emits every field, so a written pack reads back as an equal one.
 */
#include "TaviKit/Localization/TaviLocalizationPack.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

namespace {

// An absent or null key succeeds and leaves out untouched, so a default set by the caller
// survives. A value of any other non-string type fails and names the key.
bool readText(const QJsonObject &object, const char *key, QString &out, QString *error)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString()) {
        if (error)
            *error = QStringLiteral("\"%1\" is not a string").arg(QLatin1String(key));
        return false;
    }
    out = value.toString();
    return true;
}

// Entries are inserted one at a time, so on failure out may already hold some of them.
// fromJsonObject then discards the whole pack, so no caller sees the partial map.
bool readTextMap(const QJsonObject &object, const char *key, QMap<QString, QString> &out, QString *error)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isObject()) {
        if (error)
            *error = QStringLiteral("\"%1\" is not an object").arg(QLatin1String(key));
        return false;
    }
    const QJsonObject map = value.toObject();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (!it.value().isString()) {
            if (error)
                *error = QStringLiteral("\"%1\" holds a value that is not a string").arg(QLatin1String(key));
            return false;
        }
        out.insert(it.key(), it.value().toString());
    }
    return true;
}

QJsonObject mapToObject(const QMap<QString, QString> &map)
{
    QJsonObject object;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

} // namespace

// Fields are checked in a fixed order and the first bad one stops the read, so error names only
// that field.
std::optional<TaviLocalizationPack> TaviLocalizationPack::fromJsonObject(const QJsonObject &object, QString *error)
{
    TaviLocalizationPack pack;
    if (!readText(object, "code", pack.code, error) || !readText(object, "nativeName", pack.nativeName, error)
        || !readText(object, "englishName", pack.englishName, error))
        return std::nullopt;
    const QJsonValue rtl = object.value(QLatin1String("isRTL"));
    if (!rtl.isUndefined() && !rtl.isNull()) {
        if (!rtl.isBool()) {
            if (error)
                *error = QStringLiteral("\"isRTL\" is not a boolean");
            return std::nullopt;
        }
        pack.isRTL = rtl.toBool();
    }
    // "templates" is read only when "strings" is valid.
    if (!readTextMap(object, "strings", pack.strings, error) || !readTextMap(object, "templates", pack.templates, error))
        return std::nullopt;
    return pack;
}

// A syntax error reports the parser's message. Valid JSON whose top level is an array or a scalar
// gets a separate message.
std::optional<TaviLocalizationPack> TaviLocalizationPack::fromJson(const QByteArray &data, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = parseError.errorString();
        return std::nullopt;
    }
    if (!document.isObject()) {
        if (error)
            *error = QStringLiteral("the document is not an object");
        return std::nullopt;
    }
    return fromJsonObject(document.object(), error);
}

QJsonObject TaviLocalizationPack::toJsonObject() const
{
    QJsonObject object;
    object.insert(QStringLiteral("code"), code);
    object.insert(QStringLiteral("nativeName"), nativeName);
    object.insert(QStringLiteral("englishName"), englishName);
    // isRTL is written even when false, and empty maps are written as {}, so the output always has
    // every key.
    object.insert(QStringLiteral("isRTL"), isRTL);
    object.insert(QStringLiteral("strings"), mapToObject(strings));
    object.insert(QStringLiteral("templates"), mapToObject(templates));
    return object;
}

QByteArray TaviLocalizationPack::toJson() const
{
    return QJsonDocument(toJsonObject()).toJson(QJsonDocument::Compact);
}

// No error text is produced here. One non-string value rejects the whole object; for example,
// {"Save":"Kaydet","n":1} gives none. An empty object gives an empty table, not none.
std::optional<QHash<QString, QString>> TaviLocalizationPack::flatFromJson(const QByteArray &data)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    QHash<QString, QString> texts;
    texts.reserve(object.size());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        texts.insert(it.key(), it.value().toString());
    }
    return texts;
}
