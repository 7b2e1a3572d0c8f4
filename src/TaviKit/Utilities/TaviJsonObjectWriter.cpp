#include "TaviKit/Utilities/TaviJsonObjectWriter.h"

#include "TaviKit/Utilities/TaviISO8601.h"

#include <QLocale>

#include <cmath>

void TaviJsonObjectWriter::key(const char *key)
{
    if (!m_body.isEmpty())
        m_body += ',';
    m_body += quoted(QString::fromUtf8(key));
    m_body += ':';
}

QByteArray TaviJsonObjectWriter::quoted(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20)
                out += QByteArray("\\u00") + QByteArray::number(c, 16).rightJustified(2, '0');
            else
                out += ch;
        }
    }
    out += '"';
    return out;
}

TaviJsonObjectWriter &TaviJsonObjectWriter::string(const char *k, const QString &value)
{
    key(k);
    m_body += quoted(value);
    return *this;
}

TaviJsonObjectWriter &TaviJsonObjectWriter::integer(const char *k, qint64 value)
{
    key(k);
    m_body += QByteArray::number(value);
    return *this;
}

TaviJsonObjectWriter &TaviJsonObjectWriter::number(const char *k, double value)
{
    key(k);
    if (!std::isfinite(value)) {
        m_failed = true;
        return *this;
    }
    m_body += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    return *this;
}

TaviJsonObjectWriter &TaviJsonObjectWriter::boolean(const char *k, bool value)
{
    key(k);
    m_body += value ? "true" : "false";
    return *this;
}

TaviJsonObjectWriter &TaviJsonObjectWriter::null(const char *k)
{
    key(k);
    m_body += "null";
    return *this;
}

TaviJsonObjectWriter &TaviJsonObjectWriter::date(const char *k, const QDateTime &value)
{
    if (!value.isValid()) {
        m_failed = true;
        return *this;
    }
    return string(k, TaviISO8601::format(value));
}

TaviJsonObjectWriter &TaviJsonObjectWriter::strings(const char *k, const QStringList &values)
{
    key(k);
    m_body += '[';
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i)
            m_body += ',';
        m_body += quoted(values.at(i));
    }
    m_body += ']';
    return *this;
}

TaviJsonObjectWriter &TaviJsonObjectWriter::integers(const char *k, const QList<qint32> &values)
{
    key(k);
    m_body += '[';
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i)
            m_body += ',';
        m_body += QByteArray::number(values.at(i));
    }
    m_body += ']';
    return *this;
}

TaviJsonObjectWriter &TaviJsonObjectWriter::object(const char *k, const QByteArray &objectText)
{
    key(k);
    m_body += objectText;
    return *this;
}

TaviJsonObjectWriter &TaviJsonObjectWriter::objects(const char *k, const QList<QByteArray> &objectTexts)
{
    key(k);
    m_body += '[';
    for (qsizetype i = 0; i < objectTexts.size(); ++i) {
        if (i)
            m_body += ',';
        m_body += objectTexts.at(i);
    }
    m_body += ']';
    return *this;
}

TaviJsonObjectWriter &TaviJsonObjectWriter::string(const char *k, const std::optional<QString> &value)
{
    return value ? string(k, *value) : *this;
}

TaviJsonObjectWriter &TaviJsonObjectWriter::integer(const char *k, const std::optional<qint64> &value)
{
    return value ? integer(k, *value) : *this;
}

TaviJsonObjectWriter &TaviJsonObjectWriter::number(const char *k, const std::optional<double> &value)
{
    return value ? number(k, *value) : *this;
}

TaviJsonObjectWriter &TaviJsonObjectWriter::object(const char *k, const std::optional<QByteArray> &objectText)
{
    return objectText ? object(k, *objectText) : *this;
}

std::optional<QByteArray> TaviJsonObjectWriter::finish() const
{
    if (m_failed)
        return std::nullopt;
    return QByteArray("{") + m_body + '}';
}
