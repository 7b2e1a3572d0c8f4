#pragma once

#include "TaviKit/Platform/TaviBundle.h"
#include "TaviKit/Utilities/TaviReleaseLogRecord.h"

#include <QList>
#include <QString>

#include <optional>

// Reads an application's release log: a UTF-8 JSON-lines file, oldest line
// first. Never throws: an unreadable file gives no records, a bad line is
// skipped.
namespace TaviReleaseLogReader {

// The records of the file, newest (last line) first; with an application
// name, only the records whose "app" equals it ignoring case.
QList<TaviReleaseLogRecord> load(const QString &path, const std::optional<QString> &app = std::nullopt);

// The same for the bundle's "release-log.jsonl" resource; empty without one.
QList<TaviReleaseLogRecord> loadBundled(const std::optional<QString> &app, const TaviBundle &bundle = TaviBundle::main());

} // namespace TaviReleaseLogReader
