/*
 * Turns a TorDaemonExit into wording for the user. isExitCode matches only exit-code endings, so a
 * signal numbered 126 or 127 is never taken for a start failure. reason names the cause alone;
 * stateMessage builds the whole sentence, with its own sentences for 126 and 127 rather than
 * embedding reason, and appends tor's cause line when there is one.
 */
#include "QuillonApp/Presenters/DaemonExitText.h"

#include "TaviKit/Localization/TaviText.h"

namespace DaemonExitText {

namespace {

constexpr int kCannotExecute = 126;
constexpr int kNotFound = 127;

bool isExitCode(const TorDaemonExit &exit, int code)
{
    // Both kind and number must match: signal 127 gives false here.
    return exit.kind == TorDaemonExit::Kind::exitCode && exit.number == code;
}

} // namespace

bool isStartFailure(const TorDaemonExit &exit)
{
    return isExitCode(exit, kCannotExecute) || isExitCode(exit, kNotFound);
}

QString reason(const TorDaemonExit &exit, TaviLanguage language)
{
    const QString number = QString::number(exit.number);
    // Signals are tested first, so their number is never read as one of the exit codes below.
    if (exit.kind == TorDaemonExit::Kind::signal)
        return taviText(QStringLiteral("signal ") + number, QStringLiteral("sinyal ") + number, language);
    if (isExitCode(exit, kCannotExecute))
        return taviText(QStringLiteral("could not be started, exit code ") + number,
                        QStringLiteral("başlatılamadı, çıkış kodu ") + number, language);
    if (isExitCode(exit, kNotFound))
        return taviText(QStringLiteral("not found, exit code ") + number,
                        QStringLiteral("bulunamadı, çıkış kodu ") + number, language);
    return taviText(QStringLiteral("exit code ") + number, QStringLiteral("çıkış kodu ") + number, language);
}

QString stateMessage(const TorDaemonExit &exit, const std::optional<QString> &cause, TaviLanguage language)
{
    const QString number = QString::number(exit.number);
    // An absent or empty cause closes with ")."; a cause such as "Permission denied" gives "Tor
    // could not be started (exit code 126): Permission denied".
    const QString ending = cause && !cause->isEmpty() ? QStringLiteral("): ") + *cause : QStringLiteral(").");
    if (isExitCode(exit, kCannotExecute))
        return taviText(QStringLiteral("Tor could not be started (exit code ") + number + ending,
                        QStringLiteral("Tor başlatılamadı (çıkış kodu ") + number + ending, language);
    if (isExitCode(exit, kNotFound))
        return taviText(QStringLiteral("Tor was not found (exit code ") + number + ending,
                        QStringLiteral("Tor bulunamadı (çıkış kodu ") + number + ending, language);
    // Every other ending reuses reason, so signal 9 gives "Tor stopped unexpectedly (signal 9)."
    // and exit code 1 gives "Tor stopped unexpectedly (exit code 1).".
    const QString what = reason(exit, language);
    return taviText(QStringLiteral("Tor stopped unexpectedly (") + what + ending,
                    QStringLiteral("Tor beklenmedik şekilde durdu (") + what + ending, language);
}

} // namespace DaemonExitText
