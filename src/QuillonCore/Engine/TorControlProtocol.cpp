/*
 * Builds tor control-port command lines and reads the replies to them. The format functions end
 * each command with CR LF, and they throw invalidCommand on text that would split one command into
 * several. ReplyBuffer and ReplyFramer decide from raw bytes when a reply is whole, and they track
 * data blocks so that an end-looking line inside one is not taken as the end. parseReply finds the
 * status code, and the parse functions pull bootstrap progress, circuits, conflux legs, streams,
 * counters, relay addresses and country codes out of reply text, giving none or an empty list on
 * text they cannot read. SAFECOOKIE hashes are HMAC-SHA256 with one fixed key per direction.
 */
#include "QuillonCore/Engine/TorControlProtocol.h"

#include "QuillonCore/Engine/TorConfigGenerator.h"
#include "QuillonCore/Engine/TorControlClientError.h"
#include "TaviKit/Localization/TaviGraphemes.h"

#include <QMessageAuthenticationCode>

#include <algorithm>
#include <limits>

namespace TorControlProtocol {

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// CR LF becomes LF first, so a line splits the same whatever its ending, and empty pieces are
// dropped: "a\r\n\r\nb" gives ["a", "b"]. A lone CR stays inside its line.
QStringList nonEmptyLines(const QString &text)
{
    QString normalized = text;
    normalized.replace(kCRLF, QStringLiteral("\n"));
    return normalized.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Digits with an optional leading sign.
std::optional<int> signedInteger(const QString &text)
{
    qsizetype i = 0;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    // A lone sign or empty text gives none. Every call in this file passes three characters, so
    // toInt cannot overflow here.
    if (i == text.size())
        return std::nullopt;
    for (qsizetype j = i; j < text.size(); ++j) {
        if (!isAsciiDigit(text.at(j)))
            return std::nullopt;
    }
    return text.toInt();
}

// One reply line, its line ending removed, as UTF-8: true for an end line
// (status code and a space) outside a data block. Opens a data block at a
// status code and "+", closes it at a line of a single ".".
bool isEndLine(QByteArrayView line, bool &inDataBlock)
{
    // Inside a data block every line is data until a line of a single ".", even a line such as
    // "250 OK".
    if (inDataBlock) {
        if (line == QByteArrayView("."))
            inDataBlock = false;
        return false;
    }
    // A status code is ASCII (signedInteger takes nothing else), so the first
    // four bytes are the first four characters.
    if (line.size() < 4 || !signedInteger(QString::fromLatin1(line.first(3))))
        return false;
    // "250+..." opens a data block, "250-..." is a middle line and "250 OK" ends the reply.
    if (line.at(3) == '+')
        inDataBlock = true;
    return line.at(3) == ' ';
}

// The run of numeric characters at `from`.
QString numericRun(const QString &text, qsizetype from)
{
    qsizetype end = from;
    // isNumber also takes non-ASCII numerals; unsignedValue then rejects such a run instead of
    // misreading it.
    while (end < text.size() && text.at(end).isNumber())
        ++end;
    return text.mid(from, end - from);
}

// A run of ASCII digits as an unsigned 64-bit value; anything else, or an
// overflow, gives none.
std::optional<quint64> unsignedValue(const QString &run)
{
    if (run.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : run) {
        if (!isAsciiDigit(c))
            return std::nullopt;
        const quint64 digit = c.unicode() - '0';
        // value * 10 + digit stays within range exactly when value <= (max - digit) / 10. With
        // value 1844674407370955161, digit 5 passes and gives the maximum 18446744073709551615,
        // while digit 6 gives none.
        if (value > (std::numeric_limits<quint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// A percentage read as a signed 64-bit value (a larger run fails to
// convert), clamped to 0...100.
std::optional<int> percent(const QString &run)
{
    const std::optional<quint64> value = unsignedValue(run);
    // A run above the signed 64-bit maximum gives none, but a smaller one over 100 is clamped:
    // "120" reads as 100.
    if (!value || *value > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return static_cast<int>(std::min<quint64>(*value, 100));
}

// Up to the next white-space character.
QString tokenAt(const QString &text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && !text.at(end).isSpace())
        ++end;
    return text.mid(from, end - from);
}

std::optional<QString> extractQuotedValue(const QString &keyword, const QString &text)
{
    // The keyword is matched at its first occurrence anywhere in the text, not only at a word
    // start.
    const qsizetype at = text.indexOf(keyword);
    if (at < 0)
        return std::nullopt;
    const QString value = text.mid(at + keyword.size());
    if (value.isEmpty())
        return std::nullopt;
    // A closed quote gives the text between the quotes: SUMMARY="Done here" gives "Done here". An
    // unclosed or lone quote falls through to the token path, and that token keeps the quote.
    if (value.startsWith(QLatin1Char('"')) && value.size() > 1) {
        const qsizetype close = value.indexOf(QLatin1Char('"'), 1);
        if (close >= 0)
            return value.mid(1, close - 1);
    }
    const QString token = tokenAt(value, 0);
    if (token.isEmpty())
        return std::nullopt;
    return token;
}

bool containsLineBreakOrNul(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0));
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// Exactly 64 hexadecimal digits (32 bytes) are required, so both SERVERHASH and SERVERNONCE must
// have this length, or the challenge is rejected.
std::optional<QByteArray> hexValue(const QString &text)
{
    if (text.size() != 64)
        return std::nullopt;
    for (const QChar c : text) {
        if (!isAsciiDigit(c) && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return std::nullopt;
    }
    return QByteArray::fromHex(text.toLatin1());
}

QByteArray safeCookieHash(const char *key, const QByteArray &cookie, const QByteArray &clientNonce,
                          const QByteArray &serverNonce)
{
    // The fixed string is the HMAC key, and the message is cookie, client nonce and server nonce
    // in that order; changing the order changes the hash.
    return QMessageAuthenticationCode::hash(cookie + clientNonce + serverNonce, QByteArray(key),
                                            QCryptographicHash::Sha256);
}

// A status line prefix such as "250-circuit-status=" handled the same way
// for circuits and streams: the cleaned lines that carry records.
QStringList recordLines(const QString &text, const QString &key)
{
    // With key "circuit-status", "250-circuit-status=5 BUILT $A,$B" yields "5 BUILT $A,$B". The
    // "250+circuit-status=" opener, the "." closer and "250 OK" are skipped, and lines inside the
    // block pass through trimmed.
    const QString blockStart = QStringLiteral("250+") + key;
    const QString inlineStart = QStringLiteral("250-") + key + QLatin1Char('=');
    QStringList records;
    for (const QString &raw : nonEmptyLines(text)) {
        qsizetype begin = 0;
        qsizetype end = raw.size();
        const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
        while (begin < end && blank(raw.at(begin)))
            ++begin;
        while (end > begin && blank(raw.at(end - 1)))
            --end;
        QString line = raw.mid(begin, end - begin);
        if (line.isEmpty() || line == QLatin1String(".") || line == QLatin1String("250 OK")
            || line.startsWith(blockStart))
            continue;
        if (line.startsWith(inlineStart))
            line = line.mid(inlineStart.size());
        else if (line.startsWith(QLatin1String("250 ")))
            continue;
        records << line;
    }
    return records;
}

bool allNumeric(const QString &token)
{
    // An empty token counts as numeric; callers pass only tokens from a split that skips empty
    // parts.
    return std::all_of(token.cbegin(), token.cend(), [](QChar c) { return c.isNumber(); });
}

} // namespace

BootstrapStatus::BootstrapStatus(qint64 progress_, const QString &tag_, const QString &summary_)
    : progress(static_cast<int>(std::clamp<qint64>(progress_, 0, 100))), tag(tag_), summary(summary_)
{
}

QString formatAuthenticate(const QByteArray &cookieData)
{
    // Sending the cookie as hex lets any byte values pass without breaking the line.
    return QStringLiteral("AUTHENTICATE ") + hex(cookieData) + kCRLF;
}

QString formatGetInfo(const QStringList &keys)
{
    // Every key is checked before anything is built, so one bad key rejects the whole command.
    for (const QString &key : keys) {
        if (containsLineBreakOrNul(key))
            throw TorControlClientError::invalidCommand(key);
    }
    return QStringLiteral("GETINFO ") + keys.join(QLatin1Char(' ')) + kCRLF;
}

QString formatSignal(const QString &name)
{
    if (containsLineBreakOrNul(name))
        throw TorControlClientError::invalidCommand(name);
    return QStringLiteral("SIGNAL ") + name.toUpper() + kCRLF;
}

QString formatSetExitCountry(const QString &code, bool strictNodes)
{
    // The code is trimmed and uppercased before validation, but the error reports the code as
    // given. "de" with strictNodes gives "SETCONF ExitNodes={DE} StrictNodes=1".
    const QString normalized = code.trimmed().toUpper();
    if (!TorConfigGenerator::isValidExitCountryCode(normalized))
        throw TorConfigValidationError::invalidExitCountryCode(code);
    if (normalized == QLatin1String("AUTO"))
        return QStringLiteral("SETCONF ExitNodes= StrictNodes=0") + kCRLF;
    return QStringLiteral("SETCONF ExitNodes={") + normalized + QStringLiteral("} StrictNodes=")
        + (strictNodes ? QLatin1Char('1') : QLatin1Char('0')) + kCRLF;
}

QString formatCloseCircuit(const QString &circuitID)
{
    const bool digits = std::all_of(circuitID.cbegin(), circuitID.cend(),
                                    [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    // Only a non-empty run of ASCII digits is accepted, and the error text carries the whole
    // command.
    if (circuitID.isEmpty() || !digits)
        throw TorControlClientError::invalidCommand(QStringLiteral("CLOSECIRCUIT ") + circuitID);
    return QStringLiteral("CLOSECIRCUIT ") + circuitID + kCRLF;
}

QString formatProtocolInfo()
{
    return QStringLiteral("PROTOCOLINFO 1") + kCRLF;
}

QString formatAuthChallenge(const QByteArray &clientNonce)
{
    return QStringLiteral("AUTHCHALLENGE SAFECOOKIE ") + hex(clientNonce) + kCRLF;
}

QStringList parseAuthMethods(const QString &replyText)
{
    const QString keyword = QStringLiteral("METHODS=");
    for (const QString &line : nonEmptyLines(replyText)) {
        // mid(4) skips the status code and its separator, so "250-AUTH METHODS=COOKIE,SAFECOOKIE
        // COOKIEFILE=..." gives ["COOKIE", "SAFECOOKIE"]. Only the first AUTH line that has
        // METHODS= is read.
        if (!line.mid(4).startsWith(QLatin1String("AUTH ")))
            continue;
        const qsizetype at = line.indexOf(keyword);
        if (at < 0)
            continue;
        return tokenAt(line, at + keyword.size()).split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    return {};
}

std::optional<AuthChallenge> parseAuthChallenge(const QString &replyText)
{
    const std::optional<QString> hash = extractQuotedValue(QStringLiteral("SERVERHASH="), replyText);
    const std::optional<QString> nonce = extractQuotedValue(QStringLiteral("SERVERNONCE="), replyText);
    // Both values must be present and both must be 64 hexadecimal digits; otherwise there is no
    // challenge.
    if (!hash || !nonce)
        return std::nullopt;
    const std::optional<QByteArray> hashBytes = hexValue(*hash);
    const std::optional<QByteArray> nonceBytes = hexValue(*nonce);
    if (!hashBytes || !nonceBytes)
        return std::nullopt;
    return AuthChallenge{*hashBytes, *nonceBytes};
}

QByteArray safeCookieServerHash(const QByteArray &cookie, const QByteArray &clientNonce,
                                const QByteArray &serverNonce)
{
    // The two directions use different keys, so the server's hash and the client's hash differ
    // even for the same cookie and nonces.
    return safeCookieHash("Tor safe cookie authentication server-to-controller hash", cookie, clientNonce,
                          serverNonce);
}

QByteArray safeCookieClientHash(const QByteArray &cookie, const QByteArray &clientNonce,
                                const QByteArray &serverNonce)
{
    return safeCookieHash("Tor safe cookie authentication controller-to-server hash", cookie, clientNonce,
                          serverNonce);
}

ControlReply parseReply(const QString &text)
{
    ControlReply reply;
    reply.rawText = text;
    reply.lines = nonEmptyLines(text);

    // 0 stands for "no status code found".
    int code = 0;
    // The scan runs from the last line back to the first "NNN " line. For "250-version=x\r\n250
    // OK\r\n" it gives 250.
    for (auto it = reply.lines.crbegin(); it != reply.lines.crend(); ++it) {
        if (it->size() < 4 || it->at(3) != QLatin1Char(' '))
            continue;
        const std::optional<int> value = signedInteger(it->left(3));
        if (!value)
            continue;
        code = *value;
        break;
    }
    // If no end line is found, the first line's three leading characters are used, e.g. 552 from
    // "552-..."; the code stays 0 when they are not a number.
    if (code == 0 && !reply.lines.isEmpty() && reply.lines.first().size() >= 3)
        code = signedInteger(reply.lines.first().left(3)).value_or(0);
    reply.statusCode = code;
    return reply;
}

bool isCompleteReplyBuffer(const QString &text)
{
    QString normalized = text;
    normalized.replace(kCRLF, QStringLiteral("\n"));
    // A reply whose last line has no line feed yet is never whole, even if that line reads "250
    // OK".
    if (!normalized.endsWith(QLatin1Char('\n')))
        return false;
    bool inDataBlock = false;
    for (const QString &line : normalized.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (isEndLine(line.toUtf8(), inDataBlock))
            return true;
    }
    return false;
}

bool ReplyBuffer::append(const QByteArray &bytes)
{
    // Only the new bytes can hold a line feed that has not been seen. A line split across appends
    // is read from m_lineStart once its line feed arrives.
    const qsizetype searchFrom = m_bytes.size();
    m_bytes += bytes;
    // Lines before the first end line are looked at once, when their line
    // feed arrives; after it, only the end of the buffer matters.
    qsizetype lineFeed = m_sawEndLine ? -1 : m_bytes.indexOf('\n', searchFrom);
    while (lineFeed >= 0) {
        QByteArrayView line(m_bytes.constData() + m_lineStart, lineFeed - m_lineStart);
        if (line.endsWith('\r'))
            line.chop(1);
        // Decoding the text drops a byte order mark at its very start.
        if (m_lineStart == 0 && line.startsWith("\xEF\xBB\xBF"))
            line = line.sliced(3);
        m_lineStart = lineFeed + 1;
        if (isEndLine(line, m_inDataBlock)) {
            m_sawEndLine = true;
            break;
        }
        lineFeed = m_bytes.indexOf('\n', m_lineStart);
    }
    // Bytes that arrive after the end line stay in the buffer and are parsed with the reply.
    return m_sawEndLine && m_bytes.endsWith('\n');
}

ControlReply ReplyBuffer::reply() const
{
    return parseReply(QString::fromUtf8(m_bytes));
}

namespace {
// A line is classified by its first bytes: a byte order mark, a status code and the
// character after it; a data block's end line is a single "." and its line ending.
constexpr qsizetype kLineHeadBytes = 8;
} // namespace

ReplyFramer::ReplyFramer(qsizetype keepLimit) : m_keepLimit(keepLimit) {}

qsizetype ReplyFramer::append(QByteArrayView bytes)
{
    qsizetype taken = 0;
    // The loop stops right after the line that completes the reply and returns how many bytes it
    // took, so the caller keeps the rest for the next reply.
    while (taken < bytes.size() && !m_complete) {
        const qsizetype lineFeed = bytes.indexOf('\n', taken);
        const qsizetype end = lineFeed < 0 ? bytes.size() : lineFeed + 1;
        const QByteArrayView piece = bytes.sliced(taken, end - taken);
        // Each line keeps at most its first eight bytes for classification, even after stored
        // bytes have been dropped.
        if (m_lineHead.size() < kLineHeadBytes)
            m_lineHead += piece.first(std::min(kLineHeadBytes - m_lineHead.size(), piece.size()));
        // When the kept bytes would pass keepLimit, they are dropped once and never stored again.
        // m_size keeps counting, so line starts stay right and the end of the reply is still
        // found.
        if (!m_overflowed && m_bytes.size() + piece.size() > m_keepLimit) {
            m_overflowed = true;
            m_bytes = QByteArray();
        }
        if (!m_overflowed)
            m_bytes += piece;
        m_size += piece.size();
        taken = end;
        if (lineFeed >= 0)
            endLine();
    }
    return taken;
}

void ReplyFramer::endLine()
{
    // The whole line when it is short; otherwise its head, which decides as well.
    QByteArrayView line(m_lineHead);
    // m_size - m_lineStart is the line length including its line feed. A line of eight bytes or
    // fewer is wholly in the head, so the LF and any CR are cut off: ".\r\n" becomes "." and
    // closes a data block, and "250 OK\r\n" becomes "250 OK".
    if (m_size - m_lineStart <= kLineHeadBytes) {
        line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // For a longer line the head is enough: "\xEF\xBB\xBF250 OK\r\n" keeps a head of the mark plus
    // "250 O", and after slicing, the fourth byte is the space that ends the reply.
    if (m_lineStart == 0 && line.startsWith("\xEF\xBB\xBF"))
        line = line.sliced(3);
    if (isEndLine(line, m_inDataBlock))
        m_complete = true;
    m_lineHead.clear();
    m_lineStart = m_size;
}

ControlReply ReplyFramer::reply() const
{
    // After an overflow the kept bytes are empty, so this gives a reply with no lines and status
    // 0.
    return parseReply(QString::fromUtf8(m_bytes));
}

std::optional<BootstrapStatus> parseBootstrapPhase(const QString &text)
{
    const QString progressKey = QStringLiteral("PROGRESS=");
    const qsizetype progressAt = text.indexOf(progressKey);
    // A PROGRESS= value that cannot be read gives none; the log form is not tried then. The tag
    // defaults to "bootstrapping" and the summary defaults to the tag.
    if (progressAt >= 0) {
        const std::optional<int> value = percent(numericRun(text, progressAt + progressKey.size()));
        if (!value)
            return std::nullopt;
        QString tag;
        const qsizetype tagAt = text.indexOf(QStringLiteral("TAG="));
        if (tagAt >= 0)
            tag = tokenAt(text, tagAt + 4);
        if (tag.isEmpty())
            tag = QStringLiteral("bootstrapping");
        const QString summary = extractQuotedValue(QStringLiteral("SUMMARY="), text).value_or(tag);
        return BootstrapStatus(*value, tag, summary);
    }

    // This is the log form: "Bootstrapped 100% (done): Done" gives 100, tag "done" and summary
    // "Done".
    const QString marker = QStringLiteral("Bootstrapped ");
    const qsizetype markerAt = text.indexOf(marker);
    if (markerAt < 0)
        return std::nullopt;
    const QString tail = text.mid(markerAt + marker.size());
    const std::optional<int> value = percent(numericRun(tail, 0));
    if (!value)
        return std::nullopt;

    QString tag = QStringLiteral("bootstrapping");
    const qsizetype open = tail.indexOf(QLatin1Char('('));
    if (open >= 0) {
        const qsizetype close = tail.indexOf(QLatin1Char(')'), open + 1);
        if (close >= 0)
            tag = tail.mid(open + 1, close - open - 1);
    }
    QString summary = tag;
    // The summary starts after "):" if present, else after the first ":", and else it stays the
    // tag.
    qsizetype summaryAt = tail.indexOf(QStringLiteral("):"));
    if (summaryAt >= 0) {
        summaryAt += 2;
    } else {
        summaryAt = tail.indexOf(QLatin1Char(':'));
        if (summaryAt >= 0)
            summaryAt += 1;
    }
    if (summaryAt >= 0)
        summary = tail.mid(summaryAt).trimmed();
    return BootstrapStatus(*value, tag, summary);
}

QList<TorRelayHop> parseRelayHops(const QString &path)
{
    const QStringList entries = path.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const qsizetype count = entries.size();
    QList<TorRelayHop> hops;
    for (qsizetype i = 0; i < count; ++i) {
        const QString &entry = entries.at(i);
        TorRelayRole role = TorRelayRole::middle;
        // Roles follow position. The first hop is the guard, and the last hop is the exit only
        // when there are more than two hops, so a two-hop path reads as guard then middle.
        if (i == 0)
            role = TorRelayRole::guard;
        else if (i == count - 1 && count > 2)
            role = TorRelayRole::exit;

        const auto bare = [](const QString &fingerprint) {
            return fingerprint.startsWith(QLatin1Char('$')) ? fingerprint.mid(1) : fingerprint;
        };
        QChar separator;
        // "~" wins over "=" as the separator. The fingerprint keeps its "$", and a missing
        // nickname becomes the first eight graphemes of the fingerprint without it.
        if (entry.contains(QLatin1Char('~')))
            separator = QLatin1Char('~');
        else if (entry.contains(QLatin1Char('=')))
            separator = QLatin1Char('=');

        QString fingerprint = entry;
        QString nickname;
        if (!separator.isNull()) {
            const qsizetype at = entry.indexOf(separator);
            fingerprint = entry.left(at);
            nickname = entry.mid(at + 1);
        }
        if (nickname.isEmpty())
            nickname = TaviGraphemes::left(bare(fingerprint), 8);
        hops.append(TorRelayHop(fingerprint, nickname, role));
    }
    return hops;
}

namespace {

// The circuit records of a circuit-status text, split at blanks: each starts with its id and
// its status.
QList<QStringList> circuitRecords(const QString &text)
{
    QList<QStringList> records;
    for (const QString &line : recordLines(text, QStringLiteral("circuit-status"))) {
        QStringList tokens = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A record needs an id and a status, and the id must be numeric; this drops any stray
        // non-record line.
        if (tokens.size() >= 2 && allNumeric(tokens.first()))
            records.append(std::move(tokens));
    }
    return records;
}

} // namespace

QList<TorCircuit> parseCircuitStatus(const QString &text)
{
    QList<TorCircuit> circuits;
    for (const QStringList &tokens : circuitRecords(text)) {
        TorCircuit circuit;
        circuit.id = tokens.at(0);
        circuit.status = tokens.at(1);
        // "GENERAL" holds when no PURPOSE= token is present.
        circuit.purpose = QStringLiteral("GENERAL");
        qsizetype keywordsFrom = 2;
        if (tokens.size() > 2) {
            // A path always starts with "$", also in the "$FP=nick" form
            // whose "=" would otherwise read as a keyword.
            const QString &third = tokens.at(2);
            // "7 LAUNCHED PURPOSE=GENERAL" has no path, so keywords are read from the third token
            // onward.
            if (third.startsWith(QLatin1Char('$')) || !third.contains(QLatin1Char('='))) {
                circuit.hops = parseRelayHops(third);
                keywordsFrom = 3;
            }
        }
        for (qsizetype i = keywordsFrom; i < tokens.size(); ++i) {
            const QString &token = tokens.at(i);
            if (token.startsWith(QLatin1String("PURPOSE=")))
                circuit.purpose = token.mid(8);
            else if (token.startsWith(QLatin1String("TIME_CREATED=")))
                circuit.timeCreated = token.mid(13);
        }
        circuits.append(circuit);
    }
    return circuits;
}

QList<ConfluxLeg> parseConfluxLegs(const QString &text)
{
    QList<ConfluxLeg> legs;
    for (const QStringList &tokens : circuitRecords(text)) {
        ConfluxLeg leg;
        leg.circuitID = tokens.first();
        for (const QString &token : tokens.mid(2)) {
            if (token.startsWith(QLatin1String("CONFLUX_ID=")))
                leg.setID = token.mid(11);
            else if (token == QLatin1String("PURPOSE=CONFLUX_LINKED"))
                leg.linked = true;
        }
        // Only circuits with a CONFLUX_ID are kept. A leg counts as linked only for the exact
        // token PURPOSE=CONFLUX_LINKED.
        if (!leg.setID.isEmpty())
            legs.append(leg);
    }
    return legs;
}

QList<TorStream> parseStreamStatus(const QString &text)
{
    QList<TorStream> streams;
    for (const QString &line : recordLines(text, QStringLiteral("stream-status"))) {
        const QStringList tokens = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A record needs four tokens with a numeric first one; its first four tokens go to
        // TorStream in order, and any further tokens are ignored.
        if (tokens.size() < 4 || !allNumeric(tokens.first()))
            continue;
        streams.append(TorStream(tokens.at(0), tokens.at(1), tokens.at(2), tokens.at(3)));
    }
    return streams;
}

std::optional<quint64> parseTrafficCounter(const QString &text, const QString &key)
{
    const QString needle = key + QLatin1Char('=');
    for (const QString &line : nonEmptyLines(text)) {
        // The key may sit anywhere in a line: key "traffic/read" reads 12345 from
        // "250-traffic/read=12345". A line whose value cannot be read moves the search to later
        // lines.
        const qsizetype at = line.indexOf(needle);
        if (at < 0)
            continue;
        const QString rest = line.mid(at + needle.size()).trimmed();
        if (const std::optional<quint64> value = unsignedValue(numericRun(rest, 0)))
            return value;
    }
    return std::nullopt;
}

namespace {

// Four decimal parts of one to three digits, each at most 255.
bool isDottedQuad(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (const QChar c : part) {
            if (!isAsciiDigit(c))
                return false;
        }
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

bool isHexDigit(QChar c)
{
    return isAsciiDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

} // namespace

std::optional<QString> parseRelayAddress(const QString &text)
{
    for (const QString &line : nonEmptyLines(text)) {
        if (!line.startsWith(QLatin1String("r ")))
            continue;
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // "r", the nickname, then identity, digest, date and time before the address.
        for (qsizetype i = 2; i < fields.size(); ++i) {
            if (isDottedQuad(fields.at(i)))
                return fields.at(i);
        }
    }
    return std::nullopt;
}

std::optional<QString> parseCountryCode(const QString &text, const QString &address)
{
    // The address is part of the needle, so a line for another address never matches. An empty
    // value gives none.
    const QString needle = QStringLiteral("ip-to-country/") + address + QLatin1Char('=');
    for (const QString &line : nonEmptyLines(text)) {
        const qsizetype at = line.indexOf(needle);
        if (at < 0)
            continue;
        const QString value = line.mid(at + needle.size()).trimmed();
        if (value.isEmpty())
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

std::optional<QString> relayIdentityKey(const QString &fingerprint)
{
    // The "$" is stripped and the key is cut at the first "~" or "=". The rest must be exactly 40
    // hexadecimal digits, and it is returned in upper case.
    QString key = fingerprint;
    if (key.startsWith(QLatin1Char('$')))
        key.remove(0, 1);
    for (qsizetype i = 0; i < key.size(); ++i) {
        if (key.at(i) == QLatin1Char('~') || key.at(i) == QLatin1Char('=')) {
            key.truncate(i);
            break;
        }
    }
    if (key.size() != 40 || !std::all_of(key.cbegin(), key.cend(), isHexDigit))
        return std::nullopt;
    return key.toUpper();
}

} // namespace TorControlProtocol
