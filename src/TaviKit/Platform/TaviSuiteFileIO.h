#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// File operations shared by the suite's exchange files. None of them throws
// or logs; each reports plain success or failure.
namespace TaviSuiteFileIO {

// The default telemetry root: Application Support/Brimstead/SuiteTelemetry.
QString defaultTelemetryRoot();

// Creates `path` and every missing parent folder with mode 0700 (folders that
// already exist keep their mode). True when the folder exists afterwards.
bool ensurePrivateDirectory(const QString &path);

// Writes `bytes` into a temporary file beside `path`, then replaces `path`
// with it, so a reader sees the old or the new content, never a part.
bool writeAtomically(const QString &path, const QByteArray &bytes);

// The whole content of a regular file, or nothing.
std::optional<QByteArray> readAll(const QString &path);

} // namespace TaviSuiteFileIO
