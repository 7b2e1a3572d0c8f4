#pragma once

#include "QuillonCore/Models/TorCircuit.h"
#include "QuillonCore/Models/TorStream.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The text layer of tor's control protocol as we speak it: command lines,
// reply parsing, reply completeness and the records read from replies. No
// state, no I/O. Every command text ends with CR LF; every parser first turns
// CR LF into LF.
namespace TorControlProtocol {

// One parsed reply.
struct ControlReply
{
    int statusCode = 0;  // 0 when none could be read
    QStringList lines;   // non-empty lines, untrimmed, a data block's "." among them
    QString rawText;     // the reply exactly as received

    bool isSuccess() const { return statusCode >= 200 && statusCode <= 299; }
    bool operator==(const ControlReply &other) const
    {
        return statusCode == other.statusCode && lines == other.lines && rawText == other.rawText;
    }
};

// A circuit of a conflux set as "GETINFO circuit-status" lists it (CONFLUX_ID=).
struct ConfluxLeg
{
    QString circuitID;
    QString setID;
    bool linked = false; // PURPOSE=CONFLUX_LINKED; otherwise the set is still being built

    bool operator==(const ConfluxLeg &other) const = default;
};

// The daemon's bootstrap progress.
struct BootstrapStatus
{
    int progress = 0;                           // always within 0...100
    QString tag = QStringLiteral("bootstrapping");
    QString summary = QStringLiteral("bootstrapping");

    BootstrapStatus() = default;
    // Clamps the progress to 0...100.
    BootstrapStatus(qint64 progress, const QString &tag, const QString &summary);

    bool operator==(const BootstrapStatus &other) const
    {
        return progress == other.progress && tag == other.tag && summary == other.summary;
    }
};

// The server's answer to AUTHCHALLENGE SAFECOOKIE.
struct AuthChallenge
{
    QByteArray serverHash;  // 32 bytes
    QByteArray serverNonce; // 32 bytes
};

// "AUTHENTICATE " and the bytes in upper-case hexadecimal.
QString formatAuthenticate(const QByteArray &cookieData);
// "GETINFO " and the keys joined by spaces. Throws
// TorControlClientError::invalidCommand for a key holding CR, LF or NUL.
QString formatGetInfo(const QStringList &keys);
// "SIGNAL " and the upper-cased name. Throws invalidCommand as above.
QString formatSignal(const QString &name);
// "SETCONF ExitNodes={CC} StrictNodes=0|1", or "SETCONF ExitNodes= StrictNodes=0"
// for AUTO. Throws TorConfigValidationError::invalidExitCountryCode with the
// code as passed.
QString formatSetExitCountry(const QString &code, bool strictNodes);
// "CLOSECIRCUIT " and the id. Throws invalidCommand for an id that is not a run of digits.
QString formatCloseCircuit(const QString &circuitID);

// SAFECOOKIE authentication: the client proves it can read the cookie, and
// the daemon proves it too before the client sends anything derived from it.
QString formatProtocolInfo();
QString formatAuthChallenge(const QByteArray &clientNonce);
// The AUTH METHODS of a PROTOCOLINFO reply ("COOKIE", "SAFECOOKIE", ...).
QStringList parseAuthMethods(const QString &replyText);
// SERVERHASH and SERVERNONCE of an AUTHCHALLENGE reply; none when either is
// missing or not 32 bytes of hexadecimal.
std::optional<AuthChallenge> parseAuthChallenge(const QString &replyText);
// HMAC-SHA256 of cookie | client nonce | server nonce under tor's two keys.
QByteArray safeCookieServerHash(const QByteArray &cookie, const QByteArray &clientNonce,
                                const QByteArray &serverNonce);
QByteArray safeCookieClientHash(const QByteArray &cookie, const QByteArray &clientNonce,
                                const QByteArray &serverNonce);

ControlReply parseReply(const QString &text);
// True when the text holds a whole reply: its last line is ended, and an end
// line (code and a space) occurs outside any data block.
bool isCompleteReplyBuffer(const QString &text);

// The bytes of one reply as they arrive. Tells whether they hold a whole
// reply, exactly as isCompleteReplyBuffer() does for their text, looking at
// each line once however the bytes are split between reads.
class ReplyBuffer
{
public:
    // Adds the bytes; true once everything added so far is a whole reply.
    bool append(const QByteArray &bytes);
    qsizetype size() const { return m_bytes.size(); }
    // The reply parsed from the text of everything added.
    ControlReply reply() const;

private:
    QByteArray m_bytes;
    qsizetype m_lineStart = 0; // first byte of the line not yet ended
    bool m_inDataBlock = false;
    bool m_sawEndLine = false;
};

// One reply cut out of the byte stream of a connection, where the next reply may follow at
// once: takes bytes up to the line feed of the reply's end line and leaves the rest to the
// next framer. Keeps at most `keepLimit` bytes of the reply; a longer one is still followed
// to its end (so the next reply begins in the right place), but its bytes are dropped.
class ReplyFramer
{
public:
    explicit ReplyFramer(qsizetype keepLimit);
    // Takes the bytes of this reply from the front of `bytes`; returns how many it took: all
    // of them, unless the reply ended among them.
    qsizetype append(QByteArrayView bytes);
    bool isComplete() const { return m_complete; }
    // More than keepLimit bytes arrived: reply() holds nothing.
    bool overflowed() const { return m_overflowed; }
    // Bytes taken so far.
    qsizetype size() const { return m_size; }
    ControlReply reply() const;

private:
    void endLine();

    qsizetype m_keepLimit;
    QByteArray m_bytes;
    QByteArray m_lineHead;     // the first bytes of the line not yet ended
    qsizetype m_lineStart = 0; // where it began
    qsizetype m_size = 0;
    bool m_inDataBlock = false;
    bool m_complete = false;
    bool m_overflowed = false;
};

// Reads a GETINFO/status-event text (PROGRESS=, TAG=, SUMMARY=) or a tor log
// line ("Bootstrapped 45% (loading): Loading data").
std::optional<BootstrapStatus> parseBootstrapPhase(const QString &text);
QList<TorCircuit> parseCircuitStatus(const QString &text);
// The circuits of a circuit-status text that belong to a conflux set, in order.
QList<ConfluxLeg> parseConfluxLegs(const QString &text);
// One circuit path: "$FP~nick,$FP=nick,$FP".
QList<TorRelayHop> parseRelayHops(const QString &path);
QList<TorStream> parseStreamStatus(const QString &text);
std::optional<quint64> parseTrafficCounter(const QString &text, const QString &key);

// The relay's IPv4 address in a "GETINFO ns/id/<fingerprint>" reply: the first field of its
// "r" line after the nickname that is a dotted quad. None when the reply has no such line.
std::optional<QString> parseRelayAddress(const QString &text);
// The value of "ip-to-country/<address>=" in a GETINFO reply, trimmed ("de", "??"); none when
// the key is missing or its value empty.
std::optional<QString> parseCountryCode(const QString &text, const QString &address);
// A relay fingerprint as ns/id takes it: 40 hexadecimal digits in upper case, from a
// fingerprint with or without its leading "$" and with or without a "~nickname" or
// "=nickname" suffix. None for anything else.
std::optional<QString> relayIdentityKey(const QString &fingerprint);

} // namespace TorControlProtocol
