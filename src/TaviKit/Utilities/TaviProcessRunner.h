#pragma once

#include "TaviKit/Utilities/TaviProcessCancellation.h"
#include "TaviKit/Utilities/TaviProcessError.h"
#include "TaviKit/Utilities/TaviProcessResult.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

// Runs one external program to its end and hands back its exit status and
// output. Blocking: call it from a worker thread, never from the GUI thread.
//
// The program is started directly (no shell), reads end-of-file on standard
// input, and inherits this process's environment overlaid with `environment`.
// Only the last 32 KiB of each stream are kept, unless `captureFullStdout` asks
// for all of standard output. `onOutput` receives every chunk that is valid
// UTF-8 on its own, from both streams, on the calling thread.
//
// Throws TaviProcessError::cancelled() when `cancellation` is cancelled before
// the start or during the run (after the program has ended and its pipes were
// drained), and std::system_error when the program cannot be launched. A
// non-zero exit status is a normal result.
namespace TaviProcessRunner {

using OutputHandler = std::function<void(const QString &chunk)>;

inline constexpr qsizetype tailLimit = 32768;
// How long a cancelled program may take to honour SIGTERM before SIGKILL.
inline constexpr std::chrono::milliseconds defaultTerminationGrace{3000};

TaviProcessResult run(const QString &executable,
                      const QStringList &arguments = {},
                      const QString &workingDirectory = {},
                      const QMap<QString, QString> &environment = {},
                      bool captureFullStdout = false,
                      const std::shared_ptr<TaviProcessCancellation> &cancellation = {},
                      const OutputHandler &onOutput = {},
                      std::chrono::milliseconds terminationGrace = defaultTerminationGrace);

} // namespace TaviProcessRunner
