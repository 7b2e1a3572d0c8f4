/*
 * Runs real programs, mostly through /bin/sh -c, and checks the TaviProcessResult that
 * TaviProcessRunner::run returns: the captured tail of stdout and stderr, the exit code or killing
 * signal, arguments passed without a shell, the environment overlay, the working directory, and
 * launch failures thrown as std::system_error. Output can also be handed to a callback as text
 * chunks while the program runs. A shared TaviProcessCancellation stops a run, whether it is
 * cancelled before the call or during it, and run then throws TaviProcessError of kind cancelled.
 * The last test checks each error's description in both languages.
 */
#include "TaviKit/Utilities/TaviProcessRunner.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <system_error>

namespace {

const QString kShell = QStringLiteral("/bin/sh");

// Every shell-based test goes through this helper, so they all share an empty working directory,
// no extra environment, tail-only capture and the same 300 ms duration as the last argument.
TaviProcessResult sh(const QString &script, const TaviProcessRunner::OutputHandler &onOutput = {},
                     const std::shared_ptr<TaviProcessCancellation> &cancellation = {})
{
    return TaviProcessRunner::run(kShell, {QStringLiteral("-c"), script}, {}, {}, false, cancellation, onOutput,
                                  std::chrono::milliseconds(300));
}

// Builds exactly what "seq 1 last" prints: numbers(3) gives "1\n2\n3\n", so a full capture can be
// compared byte for byte.
QByteArray numbers(int last)
{
    QByteArray out;
    for (int i = 1; i <= last; ++i)
        out += QByteArray::number(i) + '\n';
    return out;
}

} // namespace

class TestTaviProcessRunner : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keepsTheTailOfEachStream_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("captureFull");
        QTest::addColumn<bool>("stdoutFull");
        // seq 1 20000 prints more than 100000 bytes, so unless the whole stream is asked for, only
        // its last tailLimit bytes are kept; the third row shows that captureFull applies to
        // stdout and never to stderr.
        QTest::newRow("stdout tail") << "seq 1 20000" << false << false;
        QTest::newRow("stdout whole") << "seq 1 20000" << true << true;
        QTest::newRow("stderr tail even when stdout is whole") << "seq 1 20000 >&2" << true << false;
    }
    void keepsTheTailOfEachStream()
    {
        QFETCH(QString, script);
        QFETCH(bool, captureFull);
        QFETCH(bool, stdoutFull);
        const QByteArray all = numbers(20000);
        // Guards the premise: the output must be large enough that keeping only the tail makes a
        // visible difference.
        QVERIFY(all.size() > 100000);
        const auto result = TaviProcessRunner::run(kShell, {"-c", script}, {}, {}, captureFull);
        QCOMPARE(result.exitCode, 0);
        const bool toStderr = script.contains(">&2");
        const QByteArray &captured = toStderr ? result.stderrData : result.stdoutData;
        // all.right(tailLimit) is the last tailLimit bytes, the part a tail-only capture must
        // keep.
        QCOMPARE(captured, stdoutFull ? all : all.right(TaviProcessRunner::tailLimit));
        // The stream the script never wrote to must stay empty, so the two captures are not mixed.
        QVERIFY((toStderr ? result.stdoutData : result.stderrData).isEmpty());
    }

    void exitStatusIsAResultNotAnError()
    {
        // A non-zero exit comes back as a result with exitCode 3 rather than as an exception.
        auto result = sh("echo out; echo err >&2; exit 3");
        QCOMPARE(result.exitCode, 3);
        QVERIFY(!result.terminatedBySignal);
        QCOMPARE(result.stdoutString(), QString("out\n"));
        QCOMPARE(result.stderrString(), QString("err\n"));

        // The shell kills itself ($$); terminatedBySignal is then set, and exitCode holds the
        // signal number instead of an exit code.
        result = sh("kill -KILL $$");
        QVERIFY(result.terminatedBySignal);
        QCOMPARE(result.exitCode, int(SIGKILL));
    }

    void argumentsReachTheProgramUnchangedWithoutAShell()
    {
        // Shell metacharacters, quotes and a glob; they would be expanded if a shell came between
        // the runner and the program.
        const QString tricky = QStringLiteral("$HOME; echo injected `id` \"q\" 'x' *");
        const auto result = TaviProcessRunner::run("/usr/bin/printf", {"%s|%s", tricky, ""});
        // "%s|%s" with an empty second argument prints the first argument unchanged followed by
        // "|".
        QCOMPARE(result.stdoutString(), tricky + "|");
    }

    void standardInputIsAtEndOfFile()
    {
        // cat would wait for ever on an inherited terminal or pipe.
        const auto result = TaviProcessRunner::run("/bin/cat");
        // A zero exit with no output shows that cat met end of file at once instead of blocking.
        QCOMPARE(result.exitCode, 0);
        QVERIFY(result.stdoutData.isEmpty());
    }

    void environmentOverlaysTheParentEnvironment()
    {
        qputenv("QUILLON_PARENT_MARK", "kept");
        // LANG is set in the parent only to be overridden below; the test checks that the overlay
        // value wins.
        qputenv("LANG", "tr_TR.UTF-8");
        const auto result = TaviProcessRunner::run("/usr/bin/env", {}, {}, {{"LANG", "C"}, {"QUILLON_NEW", "a b"}});
        const QStringList lines = result.stdoutString().split('\n');
        QVERIFY(lines.contains("LANG=C"));
        QVERIFY(!lines.contains("LANG=tr_TR.UTF-8"));
        QVERIFY(lines.contains("QUILLON_PARENT_MARK=kept"));
        QVERIFY(lines.contains("QUILLON_NEW=a b"));
        // Variables not named in the overlay, PATH included, reach the child unchanged.
        QVERIFY(lines.contains("PATH=" + qEnvironmentVariable("PATH")));
    }

    void runsInTheWorkingDirectory()
    {
        QTemporaryDir dir;
        const auto result = TaviProcessRunner::run("/bin/pwd", {}, dir.path());
        // Both sides are compared in canonical form so that symbolic links in the temporary path
        // do not make the same directory look different.
        QCOMPARE(result.stdoutString().trimmed(), QDir(dir.path()).canonicalPath());
    }

    void launchFailuresAreThrown_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("workingDirectory");
        // Each row fails before the program could run: a missing file, a directory, a file without
        // execute permission, or a working directory that does not exist.
        QTest::newRow("missing file") << "/nonexistent/quillon-tool" << QString();
        QTest::newRow("a directory") << "/usr/bin" << QString();
        QTest::newRow("not executable") << "/etc/passwd" << QString();
        QTest::newRow("missing working directory") << "/bin/true" << "/nonexistent/dir";
    }
    void launchFailuresAreThrown()
    {
        QFETCH(QString, executable);
        QFETCH(QString, workingDirectory);
        QVERIFY_THROWS_EXCEPTION(std::system_error, TaviProcessRunner::run(executable, {}, workingDirectory));
    }

    void outputReachesTheHandler()
    {
        QMutex mutex;
        QString seen;
        // Appends each chunk under a lock.
        auto collect = [&](const QString &chunk) {
            QMutexLocker locker(&mutex);
            seen += chunk;
        };
        // Written right before exit, on both streams: read in the final drain or before.
        const auto result = sh("printf 'last-out'; printf 'last-err' >&2", collect);
        QVERIFY(seen.contains("last-out"));
        QVERIFY(seen.contains("last-err"));
        QCOMPARE(result.stdoutString(), QString("last-out"));
    }

    void invalidUtf8IsStoredButNotHandedOn()
    {
        QStringList chunks;
        // In the shell's printf \377 is the single byte 0xFF, which is not valid UTF-8; the row
        // expects no chunk at all to reach the handler, not even "ok".
        const auto result = sh("printf 'ok\\377'", [&](const QString &chunk) { chunks << chunk; });
        QVERIFY(chunks.isEmpty());
        QCOMPARE(result.stdoutData, QByteArray("ok\xff"));
        // The raw bytes are kept, and stdoutString turns the invalid byte into U+FFFD.
        QCOMPARE(result.stdoutString(), QString("ok") + QChar(0xFFFD));
    }

    void cancelBeforeRunStartsNothing()
    {
        QTemporaryDir dir;
        const QString marker = dir.filePath("started");
        auto cancellation = TaviProcessCancellation::create();
        cancellation->cancel();
        QVERIFY(cancellation->isCancelled());
        // The marker file proves that nothing was started: touch would have created it.
        QVERIFY_THROWS_EXCEPTION(TaviProcessError, sh("touch '" + marker + "'", {}, cancellation));
        QVERIFY(!QFile::exists(marker));
        try {
            // Cancellation stays in force, so every later run with the same object is refused too.
            sh("true", {}, cancellation);
            QFAIL("a cancelled object must refuse every later run");
        } catch (const TaviProcessError &error) {
            QCOMPARE(error.kind(), TaviProcessError::Kind::cancelled);
        }
    }

    void cancelDuringRun_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("honours SIGTERM") << "echo started; exec sleep 60";
        // The first script exits on SIGTERM; the second ignores TERM, so the runner has to go
        // further before the run can end as cancelled.
        QTest::newRow("ignores SIGTERM, killed after the grace") << "trap '' TERM; echo started; while :; do sleep 0.05; done";
    }
    void cancelDuringRun()
    {
        QFETCH(QString, script);
        auto cancellation = TaviProcessCancellation::create();
        // Cancels as soon as the script reports "started", so cancellation arrives while the
        // process is running, not before it starts.
        auto cancelOnStart = [&](const QString &chunk) {
            if (chunk.contains("started"))
                cancellation->cancel();
        };
        try {
            sh(script, cancelOnStart, cancellation);
            QFAIL("expected cancelled");
        } catch (const TaviProcessError &error) {
            QCOMPARE(error.kind(), TaviProcessError::Kind::cancelled);
        }
    }

    void grandchildrenHoldingThePipesDoNotBlock()
    {
        // The background sleep keeps both pipes open long after the shell exits.
        const auto result = sh("sleep 120 & echo $!; echo done >&2");
        // run returns when the shell exits, even though the background sleep still holds both
        // pipes open.
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.stderrString(), QString("done\n"));
        const int grandchild = result.stdoutString().trimmed().toInt();
        QVERIFY(grandchild > 0);
        ::kill(grandchild, SIGKILL);
    }

    void errorDescriptions_data()
    {
        // which indexes the errors array built in errorDescriptions.
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("expected");
        QTest::newRow("not found en") << 0 << int(TaviLanguage::en) << "Required executable 'tor' was not found.";
        QTest::newRow("not found tr") << 0 << int(TaviLanguage::tr) << "Gerekli 'tor' aracı bulunamadı.";
        // Whitespace-only stderr gives the generic exit message instead, and in this row it is
        // expected in English even though Turkish was asked for.
        QTest::newRow("exit blank stderr") << 1 << int(TaviLanguage::tr) << "Process exited with code 2.";
        // Non-blank stderr is used as the description with its surrounding whitespace trimmed.
        QTest::newRow("exit with stderr") << 2 << int(TaviLanguage::en) << "bad flag";
        QTest::newRow("cancelled en") << 3 << int(TaviLanguage::en) << "Operation cancelled.";
        QTest::newRow("cancelled tr") << 3 << int(TaviLanguage::tr) << "İşlem iptal edildi.";
    }
    void errorDescriptions()
    {
        QFETCH(int, which);
        QFETCH(int, language);
        QFETCH(QString, expected);
        const TaviProcessError errors[] = {
            TaviProcessError::binaryNotFound("tor"),
            TaviProcessError::nonZeroExit(2, " \n\t "),
            TaviProcessError::nonZeroExit(2, "\n bad flag \n"),
            TaviProcessError::cancelled(),
        };
        QCOMPARE(errors[which].description(TaviLanguage(TaviLanguage::Value(language))), expected);
    }
};

QTEST_GUILESS_MAIN(TestTaviProcessRunner)
#include "tst_TaviProcessRunner.moc"
