/*
 * Tests the TorControlProtocol free functions. They cover the text of outgoing control commands,
 * the refusal of unsafe command text, the splitting of replies into status code and lines, and the
 * parsing of GETINFO answers for bootstrap, circuits, streams, traffic, relays and safe-cookie
 * authentication. Most checks are data-driven: each `_data` slot fills named columns row by row,
 * and QtTest runs the matching slot once per row, where `QFETCH` reads that row. The framing tests
 * feed the same bytes to `ReplyBuffer` and `ReplyFramer` in several chunk sizes. Each step must
 * agree with the one-shot `isCompleteReplyBuffer` and `parseReply`. Errors are caught as typed
 * exceptions and compared by value with the expected error.
 */
#include "QuillonCore/Engine/TorConfigValidationError.h"
#include "QuillonCore/Engine/TorControlClientError.h"
#include "QuillonCore/Engine/TorControlProtocol.h"

#include <QMessageAuthenticationCode>
#include <QTest>

using namespace TorControlProtocol;

// `QTest::addColumn` and `QFETCH` only accept types known to the meta-type system, so these
// optional types must be declared before they serve as column types below.
Q_DECLARE_METATYPE(std::optional<BootstrapStatus>)
Q_DECLARE_METATYPE(std::optional<quint64>)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestTorControlProtocol : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every command the tests expect ends in CR LF. A command whose argument is empty still keeps
    // its keyword and the space after it.
    void commandFormats()
    {
        // Bytes are written as upper-case hex, so 00 ab 0f becomes "00AB0F".
        QCOMPARE(formatAuthenticate(QByteArray::fromHex("00ab0f")), QString("AUTHENTICATE 00AB0F\r\n"));
        QCOMPARE(formatAuthenticate({}), QString("AUTHENTICATE \r\n"));
        QCOMPARE(formatGetInfo({"traffic/read", "traffic/written"}), QString("GETINFO traffic/read traffic/written\r\n"));
        QCOMPARE(formatGetInfo({}), QString("GETINFO \r\n"));
        QCOMPARE(formatSignal("newnym"), QString("SIGNAL NEWNYM\r\n"));
        // " auto " is trimmed and clears ExitNodes. StrictNodes is 0 here even though strict was
        // asked for.
        QCOMPARE(formatSetExitCountry(" auto ", true), QString("SETCONF ExitNodes= StrictNodes=0\r\n"));
        // The two-letter code is upper-cased and wrapped in braces. The strict flag decides
        // StrictNodes, 0 here and 1 in the next row.
        QCOMPARE(formatSetExitCountry("nl", false), QString("SETCONF ExitNodes={NL} StrictNodes=0\r\n"));
        QCOMPARE(formatSetExitCountry("de", true), QString("SETCONF ExitNodes={DE} StrictNodes=1\r\n"));
        QCOMPARE(formatCloseCircuit("42"), QString("CLOSECIRCUIT 42\r\n"));
        // Four ids are refused: an empty one, one with a space, one carrying a CR LF and a second
        // command, and one made of non-ASCII digits.
        for (const QString &id : {QString(), QString("4 2"), QString("42\r\nSIGNAL HALT"), QString::fromUtf8("٤٢")}) {
            try {
                formatCloseCircuit(id);
                QFAIL("circuit id accepted");
            } catch (const TorControlClientError &e) {
                // The error holds the whole command text that would have been sent, not the bare
                // id.
                QCOMPARE(e, TorControlClientError::invalidCommand("CLOSECIRCUIT " + id));
            }
        }
        QCOMPARE(formatProtocolInfo(), QString("PROTOCOLINFO 1\r\n"));
        // Two 0xFF bytes become "FFFF" after the SAFECOOKIE keyword.
        QCOMPARE(formatAuthChallenge(QByteArray(2, '\xff')), QString("AUTHCHALLENGE SAFECOOKIE FFFF\r\n"));
    }

    // Each row carries a character that could end a control-protocol line early and let the
    // remaining text act as a further command.
    void refusedCommandText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("CR LF") << "version\r\nSIGNAL HALT";
        QTest::newRow("LF") << "version\nSIGNAL HALT";
        QTest::newRow("CR") << "version\rSIGNAL HALT";
        // `QChar(0)` is appended separately because a NUL inside a string literal would end the
        // literal there.
        QTest::newRow("NUL") << QString("version") + QChar(0);
    }

    void refusedCommandText()
    {
        QFETCH(QString, text);
        // Unlike CLOSECIRCUIT, the expected error carries only the offending text itself and not
        // the whole command.
        const auto refused = TorControlClientError::invalidCommand(text);
        try {
            // The bad key is the second of two keys, so one bad key refuses the whole GETINFO.
            formatGetInfo({"traffic/read", text});
            QFAIL("GETINFO key accepted");
        } catch (const TorControlClientError &e) {
            QCOMPARE(e, refused);
        }
        try {
            formatSignal(text);
            QFAIL("signal name accepted");
        } catch (const TorControlClientError &e) {
            QCOMPARE(e, refused);
        }
        // The SETCONF check does not use the row's text. An exit code with a newline is refused as
        // a validation error, not as a command error.
        try {
            formatSetExitCountry("D\nE", false);
            QFAIL("SETCONF value accepted");
        } catch (const TorConfigValidationError &e) {
            QCOMPARE(e, TorConfigValidationError::invalidExitCountryCode("D\nE"));
        }
    }

    // Each row is refused: a three-letter code, one with a digit, and an empty code, which, unlike
    // " auto ", does not clear the exit nodes.
    void invalidExitCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("deu") << "deu";
        QTest::newRow("d1") << "d1";
        QTest::newRow("empty") << "";
    }

    void invalidExitCodes()
    {
        QFETCH(QString, code);
        try {
            formatSetExitCountry(code, true);
            QFAIL("accepted");
        } catch (const TorConfigValidationError &e) {
            QCOMPARE(e, TorConfigValidationError::invalidExitCountryCode(code));
        }
    }

    // The status code comes from the last line of the form "NNN " when one exists. Otherwise it
    // comes from an earlier line, and it is 0 when no line gives a code.
    void replies_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("ok") << "250 OK\r\n" << 250 << QStringList{"250 OK"};
        QTest::newRow("mid and end") << "250-a\r\n250 b\r\n" << 250 << QStringList{"250-a", "250 b"};
        // The end line's 552 wins over the 250 of the mid line before it.
        QTest::newRow("end line wins") << "250-status/bootstrap-phase=x\r\n552 no\r\n" << 552
                                       << QStringList{"250-status/bootstrap-phase=x", "552 no"};
        QTest::newRow("garbage") << "abc" << 0 << QStringList{"abc"};
        // A bare "250" without separator or line end still yields code 250.
        QTest::newRow("bare code fallback") << "250" << 250 << QStringList{"250"};
        QTest::newRow("mid line fallback") << "251-only\r\n" << 251 << QStringList{"251-only"};
        QTest::newRow("refused") << "552 refused\r\n" << 552 << QStringList{"552 refused"};
        // Empty lines from doubled line ends are dropped from `lines`, and both LF and CR LF end a
        // line.
        QTest::newRow("blank lines dropped") << "250-a\n\n\r\n250 OK\n" << 250 << QStringList{"250-a", "250 OK"};
        // An end line whose code is 000 is not used, so the code falls back to the 250 of the line
        // before.
        QTest::newRow("zero code falls back") << "250-x\r\n000 y\r\n" << 250 << QStringList{"250-x", "000 y"};
        QTest::newRow("empty") << "" << 0 << QStringList{};
        // A CR not followed by LF stays inside the line.
        QTest::newRow("lone CR kept") << "250 a\rb\r\n" << 250 << QStringList{"250 a\rb"};
    }

    void replies()
    {
        QFETCH(QString, text);
        QFETCH(int, code);
        QFETCH(QStringList, lines);
        const ControlReply reply = parseReply(text);
        QCOMPARE(reply.statusCode, code);
        QCOMPARE(reply.lines, lines);
        // `rawText` keeps the input exactly, line ends and all.
        QCOMPARE(reply.rawText, text);
        // The rows expect success for exactly the 2xx codes, so 552, 0 and 251 are checked against
        // this.
        QCOMPARE(reply.isSuccess(), code >= 200 && code < 300);
    }

    // A buffer is complete when its last line is a finished end line of the form "NNN " outside
    // any data block. A "250+" line opens a data block, and only a line "." closes it.
    void completeness_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("complete");
        QTest::newRow("unterminated") << "250 OK" << false;
        QTest::newRow("LF") << "250 OK\n" << true;
        QTest::newRow("CR LF") << "250 OK\r\n" << true;
        QTest::newRow("mid only") << "250-traffic/read=1\n" << false;
        // "250 OK" inside an open data block is data, so the reply is not finished.
        QTest::newRow("open data block") << "250+circuit-status=\r\n1 BUILT $A~a\r\n250 OK\r\n" << false;
        QTest::newRow("closed data block") << "250+circuit-status=\r\n1 BUILT $A~a\r\n.\r\n250 OK\r\n" << true;
        QTest::newRow("block closed, no end line") << "250+x=\r\na\r\n.\r\n" << false;
        QTest::newRow("half of CR LF") << "250 OK\r" << false;
        QTest::newRow("empty") << "" << false;
        // Completeness is judged on the whole buffer, so a second reply that has started but not
        // ended makes it incomplete again.
        QTest::newRow("next reply unterminated") << "250 OK\r\n250 O" << false;
        QTest::newRow("next reply terminated") << "250 OK\r\n650 x\r\n" << true;
        QTest::newRow("end line inside a data block") << "250+x=\r\n250 OK\r\n" << false;
        // The line "." followed by CR CR LF does not close the block, so the reply stays open.
        QTest::newRow("dot with CR CR LF") << "250+x=\r\n.\r\r\n250 OK\r\n" << false;
        // This row is complete even though the same CR CR LF ending kept the "." line in the row
        // above from closing its block.
        QTest::newRow("CR before the end line's LF") << "250 OK\r\r\n" << true;
        // The tests expect "+50 " to count as an end line, while the next rows refuse a missing
        // separator, a letter in the code, and a non-ASCII character in the separator's place.
        QTest::newRow("sign in the code") << "+50 x\n" << true;
        QTest::newRow("short line") << "250\n" << false;
        QTest::newRow("code with a letter") << "25x OK\n" << false;
        QTest::newRow("multi-byte character after the code") << "250\u00e9\n" << false;
    }

    void completeness()
    {
        QFETCH(QString, text);
        QFETCH(bool, complete);
        QCOMPARE(isCompleteReplyBuffer(text), complete);

        // The same answer however the bytes arrive, and at every step the
        // answer for what has arrived so far.
        const QByteArray bytes = text.toUtf8();
        // The chunk sizes are 1, 2, 5 and the whole input plus one, which delivers everything in a
        // single append.
        for (qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(5), bytes.size() + 1}) {
            ReplyBuffer buffer;
            bool whole = false;
            // `at == 0` forces one append even for empty input, so the empty row also checks an
            // empty buffer.
            for (qsizetype at = 0; at < bytes.size() || at == 0; at += piece) {
                // `mid` past the end yields an empty chunk, so the last short chunk needs no
                // special case.
                whole = buffer.append(bytes.mid(at, piece));
                // After each chunk the buffer must agree with the one-shot check on the bytes seen
                // so far. In the é row a prefix can end inside that two-byte character.
                QCOMPARE(whole, isCompleteReplyBuffer(QString::fromUtf8(bytes.left(at + piece))));
            }
            QCOMPARE(whole, complete);
            // `size` counts bytes, not characters, so é adds two.
            QCOMPARE(buffer.size(), bytes.size());
            QCOMPARE(buffer.reply(), parseReply(text));
        }
    }

    // A UTF-8 byte order mark at the very start is not part of the text.
    void replyBufferDropsALeadingByteOrderMark()
    {
        ReplyBuffer buffer;
        QVERIFY(!buffer.append("\xEF\xBB"));
        // The literal is split because a hex escape keeps taking hex digits, and "\xBF250" would
        // form one escape. The third mark byte arrives in a later append and is still dropped.
        QVERIFY(buffer.append("\xBF" "250 OK\r\n"));
        QCOMPARE(buffer.reply().statusCode, 250);
        ReplyBuffer later;
        // A mark after the first line is kept as text, so its line is no end line and the reply
        // stays incomplete.
        QVERIFY(!later.append("250-a\r\n\xEF\xBB\xBF" "250 OK\r\n"));
    }

    // The framer cuts one reply out of a stream where the next one follows at once, the same
    // however the bytes arrive; a reply over its limit is followed to its end, its bytes dropped.
    void replyFramer_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<QByteArray>("reply"); // the bytes of the first reply
        QTest::addColumn<bool>("complete");
        QTest::newRow("two replies") << QByteArray("250 OK\r\n250 next\r\n") << qsizetype(100)
                                     << QByteArray("250 OK\r\n") << true;
        // The "250 OK" inside the data block does not end the reply. Only the one after the "."
        // line does.
        QTest::newRow("end line inside a data block")
            << QByteArray("250+x=\r\n250 OK\r\n.\r\n250 OK\r\n250-next\r\n") << qsizetype(100)
            << QByteArray("250+x=\r\n250 OK\r\n.\r\n250 OK\r\n") << true;
        QTest::newRow("unfinished") << QByteArray("250-a\r\n250 O") << qsizetype(100)
                                    << QByteArray("250-a\r\n250 O") << false;
        // The byte order mark counts toward the reply's bytes, and framing stops before the
        // following "552 x" reply.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF" "250 OK\n552 x\n") << qsizetype(100)
                                         << QByteArray("\xEF\xBB\xBF" "250 OK\n") << true;
        // Each line is 306 bytes, so the 612-byte reply stays under the limit of 1000.
        QTest::newRow("long lines") << QByteArray("250-" + QByteArray(300, 'a') + "\r\n250 " + QByteArray(300, 'b')
                                                  + "\r\n250 next\r\n")
                                    << qsizetype(1000)
                                    << QByteArray("250-" + QByteArray(300, 'a') + "\r\n250 " + QByteArray(300, 'b') + "\r\n")
                                    << true;
        // The reply is 46 + 8 = 54 bytes, above the limit of 20. The framer still takes all 54
        // bytes and stops before "250 next".
        QTest::newRow("over the limit") << QByteArray("250-" + QByteArray(40, 'y') + "\r\n250 OK\r\n250 next\r\n")
                                        << qsizetype(20)
                                        << QByteArray("250-" + QByteArray(40, 'y') + "\r\n250 OK\r\n") << true;
    }
    void replyFramer()
    {
        QFETCH(QByteArray, stream);
        QFETCH(qsizetype, limit);
        QFETCH(QByteArray, reply);
        QFETCH(bool, complete);
        // The chunk sizes are 1, 3 and the whole stream, so a chunk can hold the end of one reply
        // and the start of the next.
        for (qsizetype piece : {qsizetype(1), qsizetype(3), stream.size()}) {
            ReplyFramer framer(limit);
            qsizetype taken = 0;
            // Feeding stops once a reply is complete. `append` returns how many bytes of the chunk
            // it took, so the rest is left for the next reply.
            for (qsizetype at = 0; at < stream.size() && !framer.isComplete(); at += piece)
                taken += framer.append(QByteArrayView(stream).sliced(at, std::min(piece, stream.size() - at)));
            QCOMPARE(framer.isComplete(), complete);
            // `taken` must equal the first reply's length exactly, which means no byte of the
            // following reply is consumed.
            QCOMPARE(taken, reply.size());
            // `size` counts the reply's bytes even when it overflowed.
            QCOMPARE(framer.size(), reply.size());
            QCOMPARE(framer.overflowed(), reply.size() > limit);
            // After an overflow only counts are compared, not the parsed reply.
            if (!framer.overflowed())
                QCOMPARE(framer.reply(), parseReply(QString::fromUtf8(reply)));
        }
    }

    // Status comes either from GETINFO's PROGRESS/TAG/SUMMARY fields or from a log line
    // "Bootstrapped N% (tag): summary". A missing tag becomes "bootstrapping", and a missing
    // summary falls back to the tag.
    void bootstrap_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<BootstrapStatus>>("expected");
        QTest::newRow("getinfo") << "250-status/bootstrap-phase=NOTICE BOOTSTRAP PROGRESS=100 TAG=done SUMMARY=\"Done\"\r\n250 OK\r\n"
                                 << std::optional(BootstrapStatus(100, "done", "Done"));
        // A progress of 250 is clamped to 100, and the missing summary becomes the tag "finished".
        QTest::newRow("clamped, no summary") << "PROGRESS=250 TAG=finished"
                                             << std::optional(BootstrapStatus(100, "finished", "finished"));
        QTest::newRow("no tag") << "PROGRESS=5 SUMMARY=x" << std::optional(BootstrapStatus(5, "bootstrapping", "x"));
        QTest::newRow("not a number") << "PROGRESS=abc" << std::optional<BootstrapStatus>();
        // A number too large to parse yields no status at all instead of being clamped.
        QTest::newRow("overflow") << "PROGRESS=99999999999999999999" << std::optional<BootstrapStatus>();
        // With no closing quote, the summary is only the first word, opening quote included.
        QTest::newRow("unclosed quote") << "PROGRESS=10 TAG=load SUMMARY=\"Loading data"
                                        << std::optional(BootstrapStatus(10, "load", "\"Loading"));
        QTest::newRow("empty quotes") << "PROGRESS=10 TAG=t SUMMARY=\"\"" << std::optional(BootstrapStatus(10, "t", ""));
        QTest::newRow("log line") << "Dec 12 [notice] Bootstrapped 45% (loading): Loading data\n"
                                  << std::optional(BootstrapStatus(45, "loading", "Loading data"));
        QTest::newRow("log without tag") << "Bootstrapped 100%: Finished"
                                         << std::optional(BootstrapStatus(100, "bootstrapping", "Finished"));
        QTest::newRow("log bare") << "Bootstrapped 7%" << std::optional(BootstrapStatus(7, "bootstrapping", "bootstrapping"));
        QTest::newRow("log not a number") << "Bootstrapped x%" << std::optional<BootstrapStatus>();
        // The "Bootstrapped" marker is matched with case, so the lower-case form yields nothing.
        QTest::newRow("lower-case marker") << "bootstrapped 5% (a): b" << std::optional<BootstrapStatus>();
        QTest::newRow("nothing") << "Opening Socks listener" << std::optional<BootstrapStatus>();
    }

    void bootstrap()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<BootstrapStatus>, expected);
        QCOMPARE(parseBootstrapPhase(text), expected);
    }

    void circuits()
    {
        // This is the inline form, with the circuit on the "250-circuit-status=" line itself.
        const QString inlineForm = "250-circuit-status=7 BUILT $A~alpha,$B~beta,$C~gamma FLAGS=X PURPOSE=GENERAL "
                                   "TIME_CREATED=2024-01-01T00:00:00\r\n250 OK\r\n";
        const QList<TorCircuit> one = parseCircuitStatus(inlineForm);
        QCOMPARE(one.size(), 1);
        // The first hop is the guard, the last is the exit, and any between are middles. Each
        // "$FP~nick" splits into fingerprint and nickname, FLAGS is ignored and TIME_CREATED is
        // kept as text.
        QCOMPARE(one.first(), TorCircuit("7", "BUILT",
                                         {TorRelayHop("$A", "alpha", TorRelayRole::guard),
                                          TorRelayHop("$B", "beta", TorRelayRole::middle),
                                          TorRelayHop("$C", "gamma", TorRelayRole::exit)},
                                         "GENERAL", QString("2024-01-01T00:00:00")));

        // Of the five entries, "x1" is dropped because its id is not numeric and "lonely" is
        // dropped for lacking a status. The tab before 5 is skipped.
        const QString block = "250+circuit-status=\r\n"
                              "3 STARTED\r\n"
                              "4 STARTED PURPOSE=OTHER\r\n"
                              "x1 BUILT $A~a\r\n"
                              "lonely\r\n"
                              "\t5 EXTENDED $AAAA=one,$BBBB=two PURPOSE=HS_CLIENT_INTRO PURPOSE=LAST \r\n"
                              ".\r\n250 OK\r\n";
        const QList<TorCircuit> many = parseCircuitStatus(block);
        // Three of the five lines become circuits.
        QCOMPARE(many.size(), 3);
        // Without a PURPOSE field the purpose is "GENERAL", and without TIME_CREATED the time is
        // empty.
        QCOMPARE(many.at(0), TorCircuit("3", "STARTED", {}, "GENERAL", std::nullopt));
        QCOMPARE(many.at(1), TorCircuit("4", "STARTED", {}, "OTHER", std::nullopt));
        // "$FP=nick" hops are kept; two hops are guard and middle.
        QCOMPARE(many.at(2), TorCircuit("5", "EXTENDED",
                                        {TorRelayHop("$AAAA", "one", TorRelayRole::guard),
                                         TorRelayHop("$BBBB", "two", TorRelayRole::middle)},
                                        "LAST", std::nullopt));
        // An empty inline value gives an empty list.
        QVERIFY(parseCircuitStatus("250-circuit-status=\r\n250 OK\r\n").isEmpty());
    }

    // The conflux sets of circuit-status, as tor 0.4.8 and later list them.
    void confluxLegs()
    {
        // Only lines with a CONFLUX_ID and a numeric circuit id give legs. Circuit 9 has no
        // CONFLUX_ID and "x4" has a non-numeric id.
        const QString block = "250+circuit-status=\r\n"
                              "3 BUILT $A~a,$B~b,$C~c BUILD_FLAGS=NEED_CAPACITY,NEED_UPTIME PURPOSE=CONFLUX_LINKED "
                              "TIME_CREATED=2026-12-14T13:29:08.375981 CONFLUX_ID=5B94FFDF CONFLUX_RTT=16401\r\n"
                              "9 BUILT $A~a,$B~b,$D~d BUILD_FLAGS=NEED_CAPACITY PURPOSE=GENERAL\r\n"
                              "12 LAUNCHED BUILD_FLAGS=NEED_CAPACITY PURPOSE=CONFLUX_UNLINKED "
                              "TIME_CREATED=2026-12-14T13:31:27.285340 CONFLUX_ID=C041AEDB\r\n"
                              "x4 LAUNCHED PURPOSE=CONFLUX_UNLINKED CONFLUX_ID=BAD\r\n"
                              ".\r\n250 OK\r\n";
        // The flag is true for the CONFLUX_LINKED purpose and false for CONFLUX_UNLINKED.
        QCOMPARE(parseConfluxLegs(block),
                 (QList<ConfluxLeg>{ConfluxLeg{"3", "5B94FFDF", true}, ConfluxLeg{"12", "C041AEDB", false}}));
        QVERIFY(parseConfluxLegs("250-circuit-status=\r\n250 OK\r\n").isEmpty());
    }

    // With no nickname or an empty one, the nickname is the first eight characters of the
    // fingerprint after the "$", or all of them when fewer.
    void relayHops_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QList<TorRelayHop>>("hops");
        QTest::newRow("empty nickname after =") << "$ABCDEF0123456789="
                                                << QList<TorRelayHop>{TorRelayHop("$ABCDEF0123456789", "ABCDEF01", TorRelayRole::guard)};
        QTest::newRow("empty nickname after ~") << "$FP~" << QList<TorRelayHop>{TorRelayHop("$FP", "FP", TorRelayRole::guard)};
        // The split is at "~" first, so "=" stays inside the fingerprint "$A=b".
        QTest::newRow("tilde wins") << "$A=b~c" << QList<TorRelayHop>{TorRelayHop("$A=b", "c", TorRelayRole::guard)};
        QTest::newRow("no separator") << "$0123456789AB"
                                      << QList<TorRelayHop>{TorRelayHop("$0123456789AB", "01234567", TorRelayRole::guard)};
        // The empty entry between commas is skipped. Five hops give one guard, three middles and
        // one exit, while a lone hop is a guard.
        QTest::newRow("five hops") << "$1,$2,,$3,$4,$5"
                                   << QList<TorRelayHop>{TorRelayHop("$1", "1", TorRelayRole::guard),
                                                         TorRelayHop("$2", "2", TorRelayRole::middle),
                                                         TorRelayHop("$3", "3", TorRelayRole::middle),
                                                         TorRelayHop("$4", "4", TorRelayRole::middle),
                                                         TorRelayHop("$5", "5", TorRelayRole::exit)};
    }

    void relayHops()
    {
        QFETCH(QString, path);
        QFETCH(QList<TorRelayHop>, hops);
        QCOMPARE(parseRelayHops(path), hops);
    }

    void streams()
    {
        // Entries need id, status, circuit and target, and the id must be numeric. "13 OPEN 7"
        // lacks a target and is dropped, "x" is dropped for its id, and fields after the target
        // are ignored.
        const QString reply = "250+stream-status=\r\n12 OPEN 7 10.1.2.3:443\r\n13 OPEN 7\r\nx SUCCEEDED 1 a:1\r\n"
                              "14 SUCCEEDED 8 example.org:80 EXTRA\r\n.\r\n250 OK\r\n";
        QCOMPARE(parseStreamStatus(reply), (QList<TorStream>{TorStream("12", "OPEN", "7", "10.1.2.3:443"),
                                                            TorStream("14", "SUCCEEDED", "8", "example.org:80")}));
        // The inline form, with the stream on the "250-stream-status=" line itself, is read the
        // same way.
        QCOMPARE(parseStreamStatus("250-stream-status=12 OPEN 7 a:1\r\n250 OK\r\n"),
                 (QList<TorStream>{TorStream("12", "OPEN", "7", "a:1")}));
    }

    void trafficCounters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<quint64>>("expected");
        const QString both = "250-traffic/read=1024\r\n250-traffic/written=2048\r\n250 OK\r\n";
        QTest::newRow("read") << both << "traffic/read" << std::optional<quint64>(1024);
        QTest::newRow("written") << both << "traffic/written" << std::optional<quint64>(2048);
        // The key is also found on an end line "250 key=value".
        QTest::newRow("end-line form") << "250 traffic/written=456\r\n" << "traffic/written" << std::optional<quint64>(456);
        // 18446744073709551615 is 2^64 − 1, the largest `quint64`. The next row's value, one more,
        // is refused.
        QTest::newRow("max") << "250-traffic/read=18446744073709551615\r\n" << "traffic/read"
                             << std::optional<quint64>(18446744073709551615ULL);
        QTest::newRow("beyond 64 bits") << "250-traffic/read=18446744073709551616\r\n" << "traffic/read"
                                        << std::optional<quint64>();
        QTest::newRow("missing") << both << "traffic/other" << std::optional<quint64>();
        // An unparsable value on one line does not stop a later line with the same key from giving
        // 7.
        QTest::newRow("later line used") << "250-traffic/read=x\r\n250-traffic/read=7\r\n" << "traffic/read"
                                         << std::optional<quint64>(7);
    }

    void trafficCounters()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(std::optional<quint64>, expected);
        QCOMPARE(parseTrafficCounter(text, key), expected);
    }

    void relayAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("expected");
        const QString fp = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
        // The address is taken from the consensus "r" line.
        QTest::newRow("control-port entry") << "250+ns/id/" + fp + "=\r\nr relay1 qqqqqqqqqqqqqqqqqqqqqqqqqqq "
                                                  "AAAAAAAAAAAAAAAAAAAAAAAAAAA 2024-05-01 12:00:00 198.51.100.7 9001 0\r\n"
                                                  "s Fast Running Valid\r\n.\r\n250 OK\r\n"
                                             << std::optional<QString>("198.51.100.7");
        // It is still found when the line has one hash field fewer.
        QTest::newRow("microdescriptor entry (no digest)")
            << "250+ns/id/" + fp + "=\r\nr relay2 qqqq 2024-05-01 12:00:00 203.0.113.9 443 0\r\n.\r\n250 OK\r\n"
            << std::optional<QString>("203.0.113.9");
        QTest::newRow("no r line") << "250+ns/id/" + fp + "=\r\ns Fast\r\n.\r\n250 OK\r\n" << std::optional<QString>();
        // 300 is no valid octet, so no address is found.
        QTest::newRow("no dotted quad") << "250+ns/id/x=\r\nr relay qqqq 2024-05-01 12:00:00 300.1.1.1 1 0\r\n.\r\n"
                                        << std::optional<QString>();
    }

    void relayAddress()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(parseRelayAddress(text), expected);
    }

    void countryCodeAndIdentityKeys()
    {
        QCOMPARE(parseCountryCode("250-ip-to-country/198.51.100.7=de\r\n250 OK\r\n", "198.51.100.7"),
                 std::optional<QString>("de"));
        QCOMPARE(parseCountryCode("250-ip-to-country/198.51.100.7=??\r\n250 OK\r\n", "198.51.100.7"),
                 std::optional<QString>("??"));
        QCOMPARE(parseCountryCode("250-ip-to-country/198.51.100.7=\r\n250 OK\r\n", "198.51.100.7"),
                 std::optional<QString>());
        QCOMPARE(parseCountryCode("250-ip-to-country/10.0.0.1=nl\r\n250 OK\r\n", "198.51.100.7"),
                 std::optional<QString>());

        // A 40-character hex id in mixed case is upper-cased. A leading "$" and a "~nick" or
        // "=nick" suffix are stripped.
        const QString hex = "0123456789abcdef0123456789ABCDEF01234567";
        QCOMPARE(relayIdentityKey(hex), std::optional<QString>(hex.toUpper()));
        QCOMPARE(relayIdentityKey("$" + hex), std::optional<QString>(hex.toUpper()));
        QCOMPARE(relayIdentityKey("$" + hex + "~nick"), std::optional<QString>(hex.toUpper()));
        QCOMPARE(relayIdentityKey("$" + hex + "=nick"), std::optional<QString>(hex.toUpper()));
        // 39 characters, a non-hex character, trailing text and an empty string all yield nothing.
        QCOMPARE(relayIdentityKey(hex.left(39)), std::optional<QString>());
        QCOMPARE(relayIdentityKey(hex.left(39) + "g"), std::optional<QString>());
        QCOMPARE(relayIdentityKey(hex + " x"), std::optional<QString>());
        QCOMPARE(relayIdentityKey(QString()), std::optional<QString>());
    }

    void safeCookie()
    {
        // The server proves the cookie with HMAC-SHA256 under the server-to-controller key.
        const QByteArray cookie(32, 'c');
        const QByteArray clientNonce(32, 'n');
        const QByteArray serverNonce(32, 's');
        // The server hash must be the HMAC-SHA256 of cookie + client nonce + server nonce, with
        // the fixed string below as the key. The client hash uses a different key, so the two
        // differ.
        const QByteArray server = safeCookieServerHash(cookie, clientNonce, serverNonce);
        const QByteArray client = safeCookieClientHash(cookie, clientNonce, serverNonce);
        // SHA-256 output is 32 bytes.
        QCOMPARE(server.size(), 32);
        QVERIFY(server != client);
        QCOMPARE(server, QMessageAuthenticationCode::hash(cookie + clientNonce + serverNonce,
                                                          "Tor safe cookie authentication server-to-controller hash",
                                                          QCryptographicHash::Sha256));

        // The hash is written upper-case and the nonce lower-case, so the parser must accept
        // either case of hex.
        const QString reply = "250 AUTHCHALLENGE SERVERHASH=" + server.toHex().toUpper()
            + " SERVERNONCE=" + serverNonce.toHex() + "\r\n";
        const std::optional<AuthChallenge> challenge = parseAuthChallenge(reply);
        QVERIFY(challenge);
        QCOMPARE(challenge->serverHash, server);
        QCOMPARE(challenge->serverNonce, serverNonce);
        // A SERVERHASH of two bytes is refused, and so is a reply without SERVERNONCE.
        QVERIFY(!parseAuthChallenge("250 AUTHCHALLENGE SERVERHASH=ABCD SERVERNONCE=" + serverNonce.toHex() + "\r\n"));
        QVERIFY(!parseAuthChallenge("250 AUTHCHALLENGE SERVERHASH=" + server.toHex() + "\r\n"));

        // The METHODS value is split on commas. The COOKIEFILE and VERSION lines do not add
        // methods.
        QCOMPARE(parseAuthMethods("250-PROTOCOLINFO 1\r\n250-AUTH METHODS=COOKIE,SAFECOOKIE "
                                  "COOKIEFILE=\"/x/control_auth_cookie\"\r\n250-VERSION Tor=\"0.4.9\"\r\n250 OK\r\n"),
                 QStringList({"COOKIE", "SAFECOOKIE"}));
        QVERIFY(parseAuthMethods("250 OK\r\n").isEmpty());
    }
};

// `QTEST_GUILESS_MAIN` gives the test a main function that runs on a `QCoreApplication`, with no
// GUI.
QTEST_GUILESS_MAIN(TestTorControlProtocol)
#include "tst_TorControlProtocol.moc"
