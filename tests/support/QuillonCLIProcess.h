#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs a program to its end while the calling thread's event loop keeps
// turning (queued work of the test's own services goes on meanwhile).
struct QuillonCLIProcess
{
    int exitCode = -1;
    bool finished = false; // false: not started, crashed or timed out (then killed)
    QByteArray out;
    QByteArray err;

    QString outText() const { return QString::fromUtf8(out); }
    QString errText() const { return QString::fromUtf8(err); }

    static QuillonCLIProcess run(const QString &program, const QStringList &arguments,
                                 const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                                 int timeoutMs = 60000);

    // The `quillon` executable of this build.
    static QString quillonExecutable();
    static QuillonCLIProcess quillon(const QStringList &arguments,
                                     const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                                     int timeoutMs = 60000);
};
