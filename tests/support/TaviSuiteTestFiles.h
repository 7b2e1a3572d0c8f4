#pragma once

#include <QByteArray>
#include <QString>

// Small files for the suite tests: sibling programs and exchange files.
namespace TaviSuiteTestFiles {

// Writes `bytes` to `path`, creating the folders above it.
void writeFile(const QString &path, const QByteArray &bytes);

// Writes a shell script (the "#!/bin/sh" line is added) that only its owner
// may run.
void writeExecutable(const QString &path, const QByteArray &script);

// The content of a file, or nothing when it cannot be read (yet).
QByteArray readFile(const QString &path);

} // namespace TaviSuiteTestFiles
