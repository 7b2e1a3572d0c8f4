/*
 * Builds the text of one JSON object by hand, appending each "key":value pair to m_body in call
 * order and adding the braces in finish(). Strings, keys included, go through quoted(), which
 * escapes only what JSON needs and keeps every other character as UTF-8. A value that cannot be
 * written sets m_failed, and finish() then returns nothing. Nested objects arrive as text that
 * another writer has already produced.
 */
#include "TaviKit/Utilities/TaviJsonObjectWriter.h"

#include "TaviKit/Utilities/TaviISO8601.h"

#include <QLocale>

#include <cmath>

void TaviJsonObjectWriter::key(const char *key)
{
    // The comma goes before every key but the first, so the first pair in an empty body gets none.
    if (!m_body.isEmpty())
        m_body += ',';
    m_body += quoted(QString::fromUtf8(key));
    m_body += ':';
}

namespace {

// How `c` is written inside a JSON string; empty when as itself.
QByteArray escapeOf(QChar c)
{
    switch (c.unicode()) {
    case u'"': return QByteArrayLiteral("\\\"");
    case u'\\': return QByteArrayLiteral("\\\\");
    case u'\b': return QByteArrayLiteral("\\b");
    case u'\f': return QByteArrayLiteral("\\f");
    case u'\n': return QByteArrayLiteral("\\n");
    case u'\r': return QByteArrayLiteral("\\r");
    case u'\t': return QByteArrayLiteral("\\t");
    default: break;
    }
    // Control characters, and a surrogate without its pair, which has no UTF-8 form: the escape
    // keeps it as it was read.
    if (c.unicode() < 0x20 || c.isSurrogate())
        return QByteArray("\\u") + QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
    return {};
}

} // namespace

QByteArray TaviJsonObjectWriter::quoted(const QString &text)
{
    const QStringView view(text);
    QByteArray out;
    // The reserve is only a lower bound: non-ASCII text and escapes make the output longer.
    out.reserve(view.size() + 2);
    out += '"';
    // written marks the start of text not yet copied, so unescaped characters are copied in runs.
    // For a"b: at i=1 the run "a" is copied, then the escape, and written becomes 2; "b" is copied
    // after the loop.
    qsizetype written = 0;
    for (qsizetype i = 0; i < view.size(); ++i) {
        // A valid pair is skipped as a unit, so it stays inside the run and is encoded as one
        // UTF-8 character; only unpaired surrogates reach escapeOf.
        if (view.at(i).isHighSurrogate() && i + 1 < view.size() && view.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        const QByteArray escape = escapeOf(view.at(i));
        if (escape.isEmpty())
            continue;
        out += view.mid(written, i - written).toUtf8();
        out += escape;
        written = i + 1;
    }
    out += view.mid(written).toUtf8();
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
    // The key is already in m_body, but once m_failed is set finish() drops the whole body, so the
    // key never reaches the output.
    if (!std::isfinite(value)) {
        m_failed = true;
        return *this;
    }
    // The shortest text that reads back as the same double, so 0.1 is written as 0.1.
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
    // An invalid date fails before any key is written.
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
    // The text is appended as it is, without any check that it is JSON.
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
    // An absent value writes neither the key nor a value.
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
    // A writer given no members at all gives {}.
    return QByteArray("{") + m_body + '}';
}
