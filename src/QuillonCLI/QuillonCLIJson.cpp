#include "QuillonCLI/QuillonCLIJson.h"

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
    // The encoder escapes C0 controls but writes DEL and C1 controls (U+0080 to U+009F) as they
    // are, and a terminal may act on them. Their UTF-8 forms (0x7F, and 0xC2 before 0x80 to
    // 0x9F) occur nowhere else, so their "\u" escapes are exact too.
    QByteArray escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto byte = uchar(text.at(i));
        const auto next = i + 1 < text.size() ? uchar(text.at(i + 1)) : uchar(0);
        if (byte == 0x7f) {
            escaped += "\\u007f";
        } else if (byte == 0xc2 && next >= 0x80 && next <= 0x9f) {
            escaped += "\\u00" + QByteArray::number(next, 16);
            ++i;
        } else {
            escaped += char(byte);
        }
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
