#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

// `quillon`: reports on and steers the Tor daemon that Quillon started. It
// never starts or stops tor; it reads Quillon's settings and control-port
// cookie from the product's folder. Texts are English; exit codes are 0
// (success), 1 (the daemon or the exit check failed), 2 (a command-line or
// save error) and 3 (the settings hold a port the command cannot use).
class QuillonCLI
{
public:
    QuillonCLI() = delete;

    static constexpr int invalidSettingsExitCode = 3;

    // Runs one command line (the process arguments without the program path)
    // and returns the process's exit code.
    static QCoro::Task<int> main(QStringList arguments);

    // Prints a record as compact JSON with sorted keys and a line feed.
    // Returns false, printing nothing, when it cannot be encoded.
    static bool printJSON(const QJsonObject &record);

    // Reports an error (an `Err` object on standard output in JSON mode,
    // "Error: <message>" on standard error otherwise) and ends the run with
    // `exitCode`: it throws QuillonCLIExit, which main() turns into the code.
    [[noreturn]] static void emitError(const QString &message, bool jsonMode, int exitCode);

    // Writes one line of text to standard output, every control character in it (a line
    // feed too) shown escaped ("\x1b", "\u009b"): texts from tor, the check service, files
    // and the command line cannot drive the terminal. Error and warning lines on standard
    // error are written the same way; JSON is escaped by its encoder.
    static void printLine(const QString &text);
    // Writes a text of our own line by line: its line feeds end lines.
    static void printLines(const QString &text);
};
