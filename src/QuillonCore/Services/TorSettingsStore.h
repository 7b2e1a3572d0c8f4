#pragma once

#include "QuillonCore/Models/TorSettings.h"

#include <QString>

#include <functional>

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
    // "settings.json.bak": where a file that cannot be decoded is kept aside
    // before a save replaces it.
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
    bool lastLoadFoundUnreadableFile() const { return m_lastLoadUnreadable; }

    // Writes the settings atomically, creating the folder first (or making it
    // private). A file that cannot be decoded is copied to backupURL() before
    // it is replaced. Throws std::runtime_error with the reason on failure (a
    // full disk names itself; the old file is then left as it was).
    void save(const TorSettings &settings) const;

private:

    QString m_settingsPath;
    mutable bool m_reportedUnreadable = false;
    mutable bool m_lastLoadUnreadable = false;
    WarningHandler m_warningHandler;
};
