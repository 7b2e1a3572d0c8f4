#pragma once

#include "QuillonCore/Models/TorSettings.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

// Keeps TorSettings in "settings.json" in the product's folder. Both programs
// read and write the same file; every load reads it anew. The file holds
// private bridge lines: it is written with mode 0600 (from its first byte) in
// a folder of mode 0700.
class TorSettingsStore
{
public:
    // Without a directory, the product's folder (TorProductDirectory). Nothing
    // is created here.
    explicit TorSettingsStore(const QString &directory = {});

    QString settingsURL() const { return m_settingsPath; }
    // "settings.json.bak": the first place where a file that cannot be decoded
    // is kept before a save replaces it. A kept file is never overwritten: when
    // the name is taken by another one, the next of "settings.json.bak.2",
    // "settings.json.bak.3", ... is used.
    QString backupURL() const { return m_settingsPath + QStringLiteral(".bak"); }

    // Never throws. No file, or a file that does not decode: the default
    // settings (an undecodable file is left in place and reported once, see
    // setWarningHandler()). A file of an older layout is rewritten once in the
    // current one.
    TorSettings load() const;

    // Receives the warning about a file that cannot be decoded. Without a
    // handler it goes to the product's log; the command-line tool, which
    // writes no log, shows it on standard error instead.
    using WarningHandler = std::function<void(const QString &message)>;
    void setWarningHandler(WarningHandler handler) { m_warningHandler = std::move(handler); }
    // The last load() found a file it could not decode (and gave the defaults).
    bool lastLoadFoundUnreadableFile() const { return m_lastLoadBackupURL.has_value(); }
    // Where the next save() keeps the file the last load() could not decode, as
    // far as can be told then: the first free name after backupURL(), or one
    // that already holds the same bytes. None when that load read the file.
    std::optional<QString> lastLoadBackupURL() const { return m_lastLoadBackupURL; }

    // Writes the settings atomically, creating the folder first (or making it
    // private). A file that cannot be decoded is first kept whole (mode 0600) at
    // the first free name from backupURL() on, unless a kept file there already
    // holds the same bytes; the copy is reported (see setWarningHandler()).
    // Throws std::runtime_error with the reason on failure (a full disk names
    // itself; the old file is then left as it was).
    void save(const TorSettings &settings) const;

private:
    void warn(const QString &message) const;
    // The place for `bytes` from backupURL() on: the first name that is free or
    // already holds these bytes (`held` tells which).
    QString backupPlaceFor(const QByteArray &bytes, bool *held = nullptr) const;
    // Keeps `bytes` at backupPlaceFor(), never replacing another file; returns
    // the path and whether this call wrote it.
    std::pair<QString, bool> keepUnreadable(const QByteArray &bytes) const;

    QString m_settingsPath;
    mutable bool m_reportedUnreadable = false;
    mutable std::optional<QString> m_lastLoadBackupURL;
    WarningHandler m_warningHandler;
};
