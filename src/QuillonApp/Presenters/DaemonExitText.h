#pragma once

#include "QuillonCore/Models/TorDaemonExit.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QString>

#include <optional>

// The words for a tor daemon that ended by itself, whole in one language: a signal is named as
// a signal, and the shell's two start failures by what they mean (126: the executable could
// not be run, 127: it was not found).
namespace DaemonExitText {

// What ended it, for the sentences below, the kill-switch banner and its notification:
// "exit code 1", "signal 9", "could not be started, exit code 126", "not found, exit code 127".
QString reason(const TorDaemonExit &exit, TaviLanguage language);

// The error state's sentence: "Tor stopped unexpectedly (signal 9).", "Tor could not be started
// (exit code 126): <cause>"; `cause` is tor's (or the shell's) own line, as received.
QString stateMessage(const TorDaemonExit &exit, const std::optional<QString> &cause, TaviLanguage language);

// The exit codes by which a shell reports that it could not run a program, or found none.
bool isStartFailure(const TorDaemonExit &exit);

} // namespace DaemonExitText
