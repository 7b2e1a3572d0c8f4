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
    // strings, so their "\u" escapes are exact too and read back as the same text.
    QByteArray escaped;
    escaped.reserve(text.size());
    const auto continues = [&text](qsizetype at) { return at < text.size() && (uchar(text.at(at)) & 0xc0) == 0x80; };
    for (qsizetype i = 0; i < text.size();) {
        // The character whose one- to three-byte UTF-8 form starts here (those escaped lie below
        // U+10000); any other byte is copied as it is.
        const auto lead = uchar(text.at(i));
        char16_t u = lead < 0x80 ? lead : 0;
        qsizetype length = 1;
        if ((lead & 0xe0) == 0xc0 && continues(i + 1)) {
            u = char16_t(((lead & 0x1f) << 6) | (uchar(text.at(i + 1)) & 0x3f));
            length = 2;
        } else if ((lead & 0xf0) == 0xe0 && continues(i + 1) && continues(i + 2)) {
            u = char16_t(((lead & 0x0f) << 12) | ((uchar(text.at(i + 1)) & 0x3f) << 6) | (uchar(text.at(i + 2)) & 0x3f));
            length = 3;
        }
        if (u >= 0x7f && TaviTerminalText::actsOnTheLine(QChar(u)))
            escaped += "\\u" + QByteArray::number(int(u), 16).rightJustified(4, '0');
        else
            escaped += text.mid(i, length);
        i += length;
    }
    return escaped;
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
