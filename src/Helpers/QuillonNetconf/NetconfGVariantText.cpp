/*
 * Converts between Qt strings and the GVariant text forms gsettings uses for the proxy keys.
 * readString() is the shared tokenizer: it reads one quoted literal at a position and moves the
 * position past it. parseString() and parseStringArray() build on it and require the whole text to
 * be used up. The writers emit only single-quoted strings, while the readers take either quote, so
 * sameValue() compares parsed values.
 */
#include "Helpers/QuillonNetconf/NetconfGVariantText.h"

namespace {

// Reads one string literal starting at pos; on success advances pos past the closing quote.
std::optional<QString> readString(const QString &text, qsizetype &pos)
{
    if (pos >= text.size())
        return std::nullopt;
    // The opening quote, ' or ", must also close the literal; the other kind inside is plain text.
    const QChar quote = text.at(pos);
    if (quote != QLatin1Char('\'') && quote != QLatin1Char('"'))
        return std::nullopt;
    QString out;
    qsizetype i = pos + 1;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == quote) {
            pos = i + 1;
            return out;
        }
        if (c != QLatin1Char('\\')) {
            out.append(c);
            ++i;
            continue;
        }
        // A backslash as the last character leaves the literal unclosed, so the read fails.
        if (i + 1 >= text.size())
            return std::nullopt;
        const QChar e = text.at(i + 1);
        i += 2;
        switch (e.unicode()) {
        case 'a': out.append(QChar(0x07)); break;
        case 'b': out.append(QChar(0x08)); break;
        case 'f': out.append(QChar(0x0c)); break;
        case 'n': out.append(QChar(0x0a)); break;
        case 'r': out.append(QChar(0x0d)); break;
        case 't': out.append(QChar(0x09)); break;
        case 'v': out.append(QChar(0x0b)); break;
        case 'u':
        case 'U': {
            const int digits = e == QLatin1Char('u') ? 4 : 8;
            if (i + digits > text.size())
                return std::nullopt;
            bool ok = false;
            const uint code = text.mid(i, digits).toUInt(&ok, 16);
            if (!ok || code > 0x10FFFF)
                return std::nullopt;
            const char32_t cp = code;
            out.append(QString::fromUcs4(&cp, 1));
            i += digits;
            break;
        }
        default:
            out.append(e); // \\, \', \" and any other escaped character stand for themselves
            break;
        }
    }
    // Reached when the text ends before the closing quote.
    return std::nullopt;
}

void skipSpaces(const QString &text, qsizetype &pos)
{
    while (pos < text.size() && text.at(pos).isSpace())
        ++pos;
}

} // namespace

namespace NetconfGVariantText {

QString quoteString(const QString &value)
{
    QString out = QStringLiteral("'");
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\'': out += QStringLiteral("\\'"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out.append(c);
        }
    }
    out += QLatin1Char('\'');
    return out;
}

QString formatStringArray(const QStringList &values)
{
    // An empty array gets its type written, since "[]" alone names no element type.
    if (values.isEmpty())
        return QStringLiteral("@as []");
    QStringList parts;
    for (const QString &v : values)
        parts << quoteString(v);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

std::optional<QString> parseString(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype pos = 0;
    auto s = readString(t, pos);
    // pos must reach the end, so "'a' x" or "'a''b'" fail even though a literal was read.
    if (!s || pos != t.size())
        return std::nullopt;
    return s;
}

std::optional<QStringList> parseStringArray(const QString &text)
{
    QString t = text.trimmed();
    // The "@as" prefix is dropped before the bracket check, so "@as ['a']" and "['a']" read the
    // same.
    if (t.startsWith(QLatin1String("@as")))
        t = t.mid(3).trimmed();
    qsizetype pos = 0;
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    ++pos;
    QStringList out;
    skipSpaces(t, pos);
    if (pos < t.size() && t.at(pos) == QLatin1Char(']'))
        return pos + 1 == t.size() ? std::optional<QStringList>(out) : std::nullopt;
    // Each element is a literal followed by ',' or ']'; "['a',]" fails because readString finds no
    // quote after the comma.
    while (pos < t.size()) {
        skipSpaces(t, pos);
        auto s = readString(t, pos);
        if (!s)
            return std::nullopt;
        out << *s;
        skipSpaces(t, pos);
        if (pos >= t.size())
            return std::nullopt;
        if (t.at(pos) == QLatin1Char(']'))
            return pos + 1 == t.size() ? std::optional<QStringList>(out) : std::nullopt;
        if (t.at(pos) != QLatin1Char(','))
            return std::nullopt;
        ++pos;
    }
    return std::nullopt;
}

std::optional<qint64> parseInteger(const QString &text)
{
    QString t = text.trimmed();
    static const char *const kPrefixes[] = {"int32", "uint32", "int64", "uint64", "int16", "uint16", "byte"};
    for (const char *prefix : kPrefixes) {
        const QLatin1String p(prefix);
        // At most one prefix is removed, and only when a space follows: "int32 7" gives 7,
        // "int327" fails.
        if (t.startsWith(p + QLatin1Char(' '))) {
            t = t.mid(p.size()).trimmed();
            break;
        }
    }
    bool ok = false;
    const qint64 v = t.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

bool sameValue(const QString &a, const QString &b)
{
    // Forms are tried as string, array, integer; the first form a parses as decides, and b must
    // parse as that form, so "5" and "'5'" differ.
    if (const auto x = parseString(a)) {
        const auto y = parseString(b);
        return y && *x == *y;
    }
    if (const auto x = parseStringArray(a)) {
        const auto y = parseStringArray(b);
        return y && *x == *y;
    }
    if (const auto x = parseInteger(a)) {
        const auto y = parseInteger(b);
        return y && *x == *y;
    }
    return a.trimmed() == b.trimmed();
}

} // namespace NetconfGVariantText
