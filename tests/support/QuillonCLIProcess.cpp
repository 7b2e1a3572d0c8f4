/*
 * Runs a child process to its end under a local event loop, so the calling thread keeps handling
 * queued events, and collects its exit code and both outputs. quillon() points run() at the
 * build's own executable.
 */
#include "QuillonCLIProcess.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

QuillonCLIProcess QuillonCLIProcess::run(const QString &program, const QStringList &arguments,
                                         const QProcessEnvironment &environment, int timeoutMs)
{
    QuillonCLIProcess result;
    QProcess p;
    p.setProcessEnvironment(environment);
    p.setStandardInputFile(QProcess::nullDevice());
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    // Only FailedToStart ends the wait here. A crash is also followed by finished, which quits the
    // loop on its own.
    QObject::connect(&p, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    p.start(program, arguments);
    // A start that failed at once leaves the state NotRunning, and no signal would then arrive to
    // end the loop.
    if (p.state() != QProcess::NotRunning) {
        timer.start(timeoutMs);
        loop.exec();
    }
    // A process still running here means the timer fired, so the child is killed and finished
    // stays false.
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
    } else {
        result.finished = p.exitStatus() == QProcess::NormalExit && p.error() != QProcess::FailedToStart;
    }
    result.exitCode = p.exitCode();
    result.out = p.readAllStandardOutput();
    result.err = p.readAllStandardError();
    return result;
}

QString QuillonCLIProcess::quillonExecutable()
{
    return QStringLiteral(QUILLON_BINARY_DIR "/src/QuillonCLI/quillon");
}

QuillonCLIProcess QuillonCLIProcess::quillon(const QStringList &arguments, const QProcessEnvironment &environment, int timeoutMs)
{
    return run(quillonExecutable(), arguments, environment, timeoutMs);
}
