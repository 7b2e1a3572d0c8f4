#include "QuillonCLI/QuillonCLIJson.h"

#include "TaviKit/Utilities/TaviTerminalText.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

namespace QuillonCLIJson {

QByteArray encode(const QJsonObject &object)
{
    // QJsonObject keeps its keys sorted and the compact form has no white
    // space; a "/" only ever occurs inside strings, so escaping it afterwards
    // is exact.
    QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Compact);
    text.replace("/", "\\/");
    // The encoder escapes C0 controls but writes DEL, C1 controls and the characters that turn a
    // line around or break it (direction marks, overrides, isolates, U+2028, U+2029) as they
    // are, and a terminal acts on them. Compact JSON holds characters other than ASCII only inside
    // strings, so their "\u" escapes are exact too and read back as the same text. (The encoder
    // writes valid UTF-8: the text reads back whole as characters.)
    const QString characters = QString::fromUtf8(text);
    QString escaped;
    escaped.reserve(characters.size());
    for (const QChar c : characters) {
        if (c.unicode() >= 0x7f && TaviTerminalText::actsOnTheLine(c))
            escaped += QStringLiteral("\\u") + QString::number(c.unicode(), 16).rightJustified(4, QLatin1Char('0'));
        else
            escaped += c;
    }
    return escaped.toUtf8();
}

std::optional<bool> boolean(const QJsonObject &object, const QString &key)
{
    const QJsonValue v = object.value(key);
    if (!v.isBool())
        return std::nullopt;
    return v.toBool();
}

std::optional<qint64> integer(const QJsonObject &object, const QString &key)
{
    const QJsonValue v = object.value(key);
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > 9007199254740992.0)
        return std::nullopt;
    return qint64(d);
}

std::optional<QString> string(const QJsonObject &object, const QString &key)
{
    const QJsonValue v = object.value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

} // namespace QuillonCLIJson
