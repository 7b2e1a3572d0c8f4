#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Finds an executable by file name, in this order:
//   1. the bundle directories shipped beside the program
//      (<program dir>/../libexec/quillon/bin, then <program dir>/../share/quillon),
//   2. the caller's extra directories, in order,
//   3. /opt/homebrew/bin, /home/linuxbrew/.linuxbrew/bin, /usr/local/bin, /usr/bin, /bin,
//   4. the absolute entries of $PATH, read on every call.
// Only a regular file the current user may execute counts. Returns its path, or
// nothing; never throws.
namespace TaviBinaryLocator {

// The bundle directories of the running program.
QStringList bundleDirectories();

// The fixed system folders of step 3.
QStringList standardDirectories();

std::optional<QString> locate(const QString &name, const QStringList &extraSearchDirectories = {});

// The same search with explicit bundle directories (tests, or a program that
// ships its tools elsewhere).
std::optional<QString> locate(const QString &name, const QStringList &bundleDirectories,
                              const QStringList &extraSearchDirectories);

} // namespace TaviBinaryLocator
