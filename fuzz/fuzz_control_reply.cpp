// Control-port replies and asynchronous events as the client reads them: the bytes
// are decoded as UTF-8 (as the client does) and handed to every reader of
// TorControlProtocol, and given in reads of a few bytes to ReplyBuffer, which must
// agree with the whole-text reader. The command builders get the same text as a
// key, a signal name and an exit code: whatever they accept, they send as exactly
// one line.
#include "FuzzSupport.h"

#include "QuillonCore/Engine/TorConfigValidationError.h"
#include "QuillonCore/Engine/TorControlClientError.h"
#include "QuillonCore/Engine/TorControlProtocol.h"

#include <algorithm>

using namespace TorControlProtocol;

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// One command line: CR LF at the end and no CR, LF or NUL before it.
bool isOneLine(const QString &command)
{
    if (!command.endsWith(kCRLF))
        return false;
    const QStringView body = QStringView(command).chopped(2);
    return !body.contains(u'\r') && !body.contains(u'\n') && !body.contains(QChar(0));
}

void checkCommands(const QString &text)
{
    try {
        const QString command = formatGetInfo({QStringLiteral("version"), text});
        FUZZ_CHECK_MSG(isOneLine(command), command);
    } catch (const TorControlClientError &) {
    }
    try {
        const QString command = formatSignal(text);
        FUZZ_CHECK_MSG(isOneLine(command), command);
    } catch (const TorControlClientError &) {
    }
    try {
        const QString command = formatSetExitCountry(text, true);
        FUZZ_CHECK_MSG(isOneLine(command), command);
    } catch (const TorConfigValidationError &) {
    }
}

void checkReply(const QString &text)
{
    const ControlReply reply = parseReply(text);
    FUZZ_CHECK(reply.rawText == text);
    FUZZ_CHECK(reply.statusCode >= -99 && reply.statusCode <= 999);
    for (const QString &line : reply.lines)
        FUZZ_CHECK(!line.isEmpty() && !line.contains(u'\n'));

    // Bytes that arrive after a complete reply never make it incomplete again:
    // a reader may stop scanning once it has seen the end line.
    if (isCompleteReplyBuffer(text)) {
        FUZZ_CHECK(text.endsWith(u'\n'));
        FUZZ_CHECK(isCompleteReplyBuffer(text + QStringLiteral("650 STATUS_CLIENT NOTICE X\r\n")));
        FUZZ_CHECK(isCompleteReplyBuffer(text + QStringLiteral("250+data=\r\n")));
    }
    // Any prefix that ends a line and is complete leaves the whole text complete.
    for (qsizetype at = text.indexOf(u'\n'); at >= 0 && at + 1 < text.size(); at = text.indexOf(u'\n', at + 1)) {
        if (!isCompleteReplyBuffer(text.left(at + 1)))
            continue;
        if (text.endsWith(u'\n'))
            FUZZ_CHECK_MSG(isCompleteReplyBuffer(text), QStringLiteral("prefix of %1 characters").arg(at + 1));
        break;
    }
}

// Bytes that arrive in pieces of `readSize` are complete exactly when their text
// is, whatever falls between two reads (a CR LF, a character), and give the same
// reply.
void checkIncremental(const QByteArray &bytes, qsizetype readSize)
{
    ReplyBuffer buffer;
    for (qsizetype at = 0; at < bytes.size(); at += readSize) {
        const qsizetype end = std::min(at + readSize, bytes.size());
        const bool complete = buffer.append(bytes.mid(at, end - at));
        FUZZ_CHECK(buffer.size() == end);
        const QString text = QString::fromUtf8(bytes.left(end));
        FUZZ_CHECK_MSG(complete == isCompleteReplyBuffer(text),
                       QStringLiteral("after %1 bytes in reads of %2").arg(end).arg(readSize));
        if (complete) {
            FUZZ_CHECK(buffer.reply() == parseReply(text));
            break;
        }
    }
}

void checkRecords(const QString &text)
{
    const QStringList methods = parseAuthMethods(text);
    for (const QString &method : methods)
        FUZZ_CHECK(!method.isEmpty() && !method.contains(u',') && !method.contains(u' '));

    if (const std::optional<AuthChallenge> challenge = parseAuthChallenge(text)) {
        FUZZ_CHECK(challenge->serverHash.size() == 32);
        FUZZ_CHECK(challenge->serverNonce.size() == 32);
    }

    if (const std::optional<BootstrapStatus> status = parseBootstrapPhase(text))
        FUZZ_CHECK_MSG(status->progress >= 0 && status->progress <= 100, QString::number(status->progress));

    for (const TorCircuit &circuit : parseCircuitStatus(text)) {
        FUZZ_CHECK(!circuit.id.isEmpty() && !circuit.status.isEmpty());
        // What the engine hands on as JSON reads back the same.
        FUZZ_CHECK(TorCircuit::fromJson(circuit.toJson()) == circuit);
        (void)circuit.guardHop();
        (void)circuit.exitHop();
        for (const TorRelayHop &hop : circuit.hops)
            (void)hop.shortFingerprint();
    }
    for (const TorStream &stream : parseStreamStatus(text))
        FUZZ_CHECK(TorStream::fromJson(stream.toJson()) == stream);

    const QList<TorRelayHop> hops = parseRelayHops(text);
    FUZZ_CHECK(hops.size() == text.split(u',', Qt::SkipEmptyParts).size());

    (void)parseTrafficCounter(text, QStringLiteral("traffic/read"));
    (void)parseTrafficCounter(text, QStringLiteral("traffic/written"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QuillonFuzz::text(data, size);
    checkReply(text);
    checkIncremental(QuillonFuzz::bytes(data, size), qsizetype(1 + size % 7));
    checkRecords(text);
    checkCommands(text);
    return 0;
}
