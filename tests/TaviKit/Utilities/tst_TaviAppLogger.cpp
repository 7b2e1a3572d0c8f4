/*
 * Tests TaviAppLogger across its whole life cycle. The limits are clamped, and the log folder and
 * file are created only on the first write, with owner-only permissions. Entries are stored one
 * JSON object per line, rotated by size into numbered files, and have secrets redacted before they
 * reach disk. Stored lines are read back tolerantly, with level filters and a plain-text export,
 * and failed writes are reported on standard error. Each test builds a logger in a QTemporaryDir,
 * with fixedVersion as the version provider so the stored version and build fields are
 * predictable. Many tests first seed the current log file with writeFile to put the logger in a
 * known state.
 */
#include "QuillonTestEnvironment.h"
#include "TaviKit/Utilities/TaviAppLogger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Version provider handed to the logger; its two strings come back as the stored "version" and
// "build" fields matched by the shape pattern in firstWriteCreatesPrivateFolderAndFile.
TaviAppVersion fixedVersion()
{
    return {QStringLiteral("2.3.4"), QStringLiteral("57")};
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing or unopenable file reads as an empty array instead of failing the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int mode(const QString &path)
{
    struct stat info;
    // Masking with 07777 drops the file-type bits and keeps only the permission bits. A failed
    // stat gives -1, so a missing path never compares equal to 0700 or 0600.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // On failure QVERIFY records it and returns from this helper only; the calling test carries
    // on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray line(const char *level, const char *message)
{
    // One valid stored line in the logger's key order, with fixed build, category, id, timestamp
    // and version; only the level and message vary. It ends in a newline like the logger's own
    // lines.
    return QByteArray("{\"build\":\"1\",\"category\":\"c\",\"id\":\"X\",\"level\":\"") + level + "\",\"message\":\"" + message
        + "\",\"timestamp\":\"2026-03-01T14:05:09.250Z\",\"version\":\"1.0\"}" + "\n";
}

} // namespace

class TestTaviAppLogger : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void limitsAreClamped()
    {
        QTemporaryDir dir;
        // 100 bytes is raised to a floor of 4096, and 0 rotated files is raised to 1. The file
        // name is the app name lowercased plus ".log".
        TaviAppLogger logger("Quillon", dir.path(), 100, 0, fixedVersion);
        QCOMPARE(logger.maxFileBytes(), quint64(4096));
        QCOMPARE(logger.maxRotatedFiles(), 1);
        QCOMPARE(logger.currentLogFile(), dir.path() + "/quillon.log");
    }

    void firstWriteCreatesPrivateFolderAndFile()
    {
        QTemporaryDir dir;
        const QString logs = dir.path() + "/Brimstead/Quillon/logs";
        TaviAppLogger logger("Quillon", logs, 1 << 20, 5, fixedVersion);
        // Constructing the logger must not create anything; folders and the file appear only on
        // the first write.
        QVERIFY(!QFileInfo::exists(logs)); // creation touches nothing
        logger.info("first", "lifecycle");
        logger.error("second", "daemon");

        QCOMPARE(mode(logs), 0700);
        // Every folder the logger creates, parent included, gets mode 0700, and the log file gets
        // 0600.
        QCOMPARE(mode(dir.path() + "/Brimstead"), 0700);
        QCOMPARE(mode(logger.currentLogFile()), 0600);
        // The Hidden flag makes sure no hidden lock or temporary file is left beside the log.
        QCOMPARE(QDir(logs).entryList(QDir::Files | QDir::Hidden), QStringList{"quillon.log"});

        const QList<QByteArray> lines = readFile(logger.currentLogFile()).split('\n');
        // Two entries, each ending in a newline, split into three parts; the last part is empty.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[2].isEmpty());
        // Keys come in alphabetical order, the id is an uppercase UUID, and the timestamp is UTC
        // with milliseconds.
        static const QRegularExpression shape(
            "^\\{\"build\":\"57\",\"category\":\"lifecycle\",\"id\":\"[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\","
            "\"level\":\"info\",\"message\":\"first\",\"timestamp\":\"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z\",\"version\":\"2\\.3\\.4\"\\}$");
        QVERIFY2(shape.match(QString::fromUtf8(lines[0])).hasMatch(), lines[0].constData());

        const auto entries = logger.recentEntries(10);
        // recentEntries returns the newest entry first, so index 0 is "second" and index 1 is the
        // first write.
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].message, QString("second"));
        QCOMPARE(entries[0].level, TaviLogLevel(TaviLogLevel::error));
        QCOMPARE(entries[1].category, QString("lifecycle"));
    }

    void rotation_data()
    {
        // keep is the maximum number of rotated files; rounds is how many rotations the test
        // forces.
        QTest::addColumn<int>("keep");
        QTest::addColumn<int>("rounds");
        QTest::newRow("one numbered file is replaced") << 1 << 3;
        QTest::newRow("three numbered files shift") << 3 << 5;
    }
    void rotation()
    {
        QFETCH(int, keep);
        QFETCH(int, rounds);
        QTemporaryDir dir;
        // "My App" becomes "my-app.log": lowercased, with the space turned into a hyphen.
        TaviAppLogger logger("My App", dir.path(), 4096, keep, fixedVersion);
        const QString current = dir.path() + "/my-app.log";
        QCOMPARE(logger.currentLogFile(), current);
        // Each round: a current file of exactly the limit, then one entry.
        for (int round = 1; round <= rounds; ++round) {
            // 4095 filler bytes plus a newline make exactly 4096 bytes, the limit, so the next
            // write rotates first. Each round uses its own letter, so every rotated file shows
            // which round produced it.
            writeFile(current, QByteArray(4096 - 1, char('a' + round)) + '\n');
            logger.warn(QString("round %1").arg(round), "proxy-guard");
            const auto entries = logger.recentEntries(10);
            // After rotation the current file holds only the new entry.
            QCOMPARE(entries.size(), 1);
            QCOMPARE(entries[0].message, QString("round %1").arg(round));
            QCOMPARE(readFile(current + ".1").at(0), char('a' + round));
        }
        for (int n = 2; n <= keep; ++n)
            QCOMPARE(readFile(current + "." + QString::number(n)).at(0), char('a' + rounds - n + 1));
        // The file that would be numbered one past keep has been deleted.
        QVERIFY(!QFile::exists(current + "." + QString::number(keep + 1)));

        // Below the limit nothing moves.
        logger.info("small", "c");
        // The small entry is appended below the limit, so the current file now holds two entries.
        QCOMPARE(logger.recentEntries(10).size(), 2);

        logger.clear();
        // clear removes the current file and every rotated file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void redaction_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // The token is replaced only up to its last token character; the trailing "==" padding
        // stays.
        QTest::newRow("bearer") << "header Bearer abcdEFGH.12_3-x== done" << "header Bearer [REDACTED]== done";
        // A seven-character value after "bearer" is too short to be treated as a token.
        QTest::newRow("bearer too short") << "bearer abcdefg" << "bearer abcdefg";
        // A bare key-shaped token is replaced as a whole, even with no key word in front of it.
        QTest::newRow("openai key") << "sk-abcdefghij0123" << "[REDACTED_KEY]";
        QTest::newRow("google key") << "key AIzaSyA1234567890abcdefXYZ end" << "key [REDACTED_KEY] end";
        QTest::newRow("password colon") << "password: hunter2, next" << "password: [REDACTED], next";
        // The key word is also found inside a longer name, and the value stops at the ';'.
        QTest::newRow("longer key word") << "X-Auth-Token=abc;x=1" << "X-Auth-Token=[REDACTED];x=1";
        // The value after the key word is redacted once as a whole, so the key-shaped token inside
        // it does not add a second marker.
        QTest::newRow("api key twice replaced") << "api_key=sk-abcdefghij0123" << "api_key=[REDACTED]";
        QTest::newRow("quoted password") << "login password=\"hunter 2\" ok" << "login password=\"[REDACTED]\" ok";
        // A backslash-escaped quote does not end a single-quoted value.
        QTest::newRow("single quoted secret") << "secret = 'a\\'b c'" << "secret = '[REDACTED]'";
        QTest::newRow("json") << "{\"user\":\"u\",\"password\": \"p w\", \"access_token\":\"t\\\"x\"}"
                              << "{\"user\":\"u\",\"password\": \"[REDACTED]\", \"access_token\":\"[REDACTED]\"}";
        // An unterminated quoted value is redacted to the end of the text and then closed with a
        // quote.
        QTest::newRow("unterminated quote") << "token=\"abc def" << "token=\"[REDACTED]\"";
        QTest::newRow("authorization basic") << "Authorization: Basic dXNlcjpwYXNz" << "Authorization: Basic [REDACTED]";
        // After "Authorization:" even a short bearer value is redacted, unlike the lone "bearer"
        // case above.
        QTest::newRow("authorization short bearer") << "Authorization: Bearer abc" << "Authorization: Bearer [REDACTED]";
        QTest::newRow("authorization bare") << "authorization=abc123" << "authorization=[REDACTED]";
        // Numbers and ordinary words trigger no rule.
        QTest::newRow("plain text untouched") << "circuit 12 built, 3 hops" << "circuit 12 built, 3 hops";
    }
    void redaction()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(TaviAppLogger::redactSecrets(input), expected);
    }

    void storedMessagesAreRedacted()
    {
        QTemporaryDir dir;
        TaviAppLogger logger("Quillon", dir.path(), 1 << 20, 5, fixedVersion);
        logger.info("config {\"password\":\"hunter2\"}", "bridge");
        const QByteArray stored = readFile(logger.currentLogFile());
        // The raw bytes on disk lack the secret, so redaction happens before writing and not only
        // when reading.
        QVERIFY(!stored.contains("hunter2"));
        QCOMPARE(logger.recentEntries(1).value(0).message, QString("config {\"password\":\"[REDACTED]\"}"));
    }

    void readingSkipsBadLinesAndFilters()
    {
        QTemporaryDir dir;
        TaviAppLogger logger("Quillon", dir.path(), 1 << 20, 5, fixedVersion);
        // Seeded in order: debug, a non-JSON line, warn, an unknown "fatal" level, an object
        // without timestamp and version, an empty line, error and info. Only the four well-formed
        // lines with known levels should survive.
        writeFile(logger.currentLogFile(),
                  line("debug", "d1") + "not json\n" + line("warn", "w1") + line("fatal", "f1")
                      + "{\"build\":\"1\",\"category\":\"c\",\"id\":\"X\",\"level\":\"info\",\"message\":\"m\"}" + "\n\n"
                      + line("error", "e1") + line("info", "i1"));
        auto messages = [](const QList<TaviLogEntry> &entries) {
            QStringList out;
            for (const auto &entry : entries)
                out << entry.message;
            return out;
        };
        // The skipped lines leave four entries, newest first.
        QCOMPARE(messages(logger.recentEntries(10)), QStringList({"i1", "e1", "w1", "d1"}));
        // The level filter is a minimum: warn and above keeps error and warn.
        QCOMPARE(messages(logger.recentEntries(10, TaviLogLevel::warn)), QStringList({"e1", "w1"}));
        // The limit keeps the newest entries.
        QCOMPARE(messages(logger.recentEntries(2)), QStringList({"i1", "e1"}));
        QCOMPARE(logger.recentEntries(0).size(), 0);
        // Export picks the same newest entries as recentEntries but prints them oldest first. Each
        // line reads "[timestamp] [LEVEL] [v<version>#<build>] [category] message", and lines are
        // joined by newlines.
        QCOMPARE(logger.exportPlainText(2, TaviLogLevel::warn),
                 QString("[2026-03-01T14:05:09.250Z] [WARN] [v1.0#1] [c] w1\n"
                         "[2026-03-01T14:05:09.250Z] [ERROR] [v1.0#1] [c] e1"));
        // The appended "|" shows that the export has no trailing newline.
        QCOMPARE(logger.exportPlainText(5, TaviLogLevel::error) + "|", QString("[2026-03-01T14:05:09.250Z] [ERROR] [v1.0#1] [c] e1|"));

        // The two bytes prefix the only line, so it no longer parses and both reads come back
        // empty.
        writeFile(logger.currentLogFile(), "\xff\xfe" + line("info", "x"));
        QCOMPARE(logger.recentEntries(10).size(), 0);
        QCOMPARE(logger.exportPlainText(10), QString());
    }

    void failedWritesGoToStandardError()
    {
        QTemporaryDir dir;
        // A regular file where a folder is expected makes creating the log folder fail with "Not a
        // directory".
        writeFile(dir.path() + "/blocker", "a file where the folder should be");
        TaviAppLogger logger("Quillon", dir.path() + "/blocker/logs", 1 << 20, 5, fixedVersion);

        // File descriptor 2 is pointed at a file for the duration of the call, flushed, and then
        // restored, so later test output reaches the real standard error again.
        const int saved = ::dup(2);
        const QString errPath = dir.path() + "/stderr.txt";
        QFile err(errPath);
        QVERIFY(err.open(QIODevice::WriteOnly));
        ::dup2(err.handle(), 2);
        logger.error("lost", "daemon");
        ::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        err.close();
        // The report is exactly "[TaviAppLogger:<name>] write failed: <system error text>"
        // followed by a newline.
        QCOMPARE(QString::fromUtf8(readFile(errPath)), QString("[TaviAppLogger:Quillon] write failed: Not a directory\n"));
        QCOMPARE(logger.recentEntries(5).size(), 0);
    }

    void concurrentWritersNeverInterleave()
    {
        QTemporaryDir dir;
        // A small 8192-byte limit makes the 600 writes from four threads rotate many times while
        // the threads run.
        TaviAppLogger logger("Quillon", dir.path(), 8192, 3, fixedVersion);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&logger, t] {
                for (int i = 0; i < 150; ++i)
                    logger.info(QString("thread %1 line %2 ").arg(t).arg(i) + QString(40, 'x'), "telemetry");
            });
        }
        for (auto &thread : threads)
            thread.join();
        for (const char *suffix : {"", ".1", ".2", ".3"}) {
            const QByteArray contents = readFile(logger.currentLogFile() + suffix);
            // The current file and all three rotated files must exist and hold data.
            QVERIFY(!contents.isEmpty());
            for (const QByteArray &l : contents.split('\n')) {
                if (!l.isEmpty())
                    QVERIFY2(TaviLogEntry::fromJsonLine(l).has_value(), l.constData());
            }
        }
    }

    void sharedLoggersArePerExactName()
    {
        QuillonTestEnvironment env;
        TaviAppLogger &first = TaviAppLogger::shared("My App");
        // The same name returns the same instance even when a provider is passed.
        QCOMPARE(&TaviAppLogger::shared("My App", fixedVersion), &first);
        // Names are matched case-sensitively, so this is a separate instance.
        QVERIFY(&TaviAppLogger::shared("my app") != &first);
        // The folder keeps the name exactly as given; only the file name is lowercased and
        // hyphenated.
        QCOMPARE(first.currentLogFile(), env.dataHome() + "/Brimstead/My App/logs/my-app.log");
        QCOMPARE(first.systemLogSubsystem(), QString("com.brimstead.my-app"));
        QCOMPARE(first.maxFileBytes(), quint64(2 * 1024 * 1024));
        QCOMPARE(first.maxRotatedFiles(), 5);
        // Called with only a message, so the category has a default.
        first.debug("hello");
        const auto entries = first.recentEntries(1);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].version, TaviAppLogger::currentVersion().shortVersion); // the provider given later is ignored
        QVERIFY(!entries[0].version.isEmpty());
    }

    void levels()
    {
        QStringList labels;
        for (TaviLogLevel level : TaviLogLevel::allCases())
            labels << level.label();
        // allCases lists the levels in ascending severity with uppercase labels.
        QCOMPARE(labels, QStringList({"DEBUG", "INFO", "WARN", "ERROR"}));
        QVERIFY(TaviLogLevel(TaviLogLevel::warn) >= TaviLogLevel::info);
        // fromRaw is case-sensitive and knows no "fatal", so both inputs are rejected.
        QCOMPARE(TaviLogLevel::fromRaw("fatal"), std::nullopt);
        QCOMPARE(TaviLogLevel::fromRaw("INFO"), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestTaviAppLogger)
#include "tst_TaviAppLogger.moc"
