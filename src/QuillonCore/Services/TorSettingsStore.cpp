#include "QuillonCore/Services/TorSettingsStore.h"

#include "TaviKit/Platform/TaviAtomicFile.h"
#include "TaviKit/Utilities/TaviAppLogger.h"
#include "QuillonCore/Services/TorProductDirectory.h"
#include "TaviKit/Utilities/TaviJsonObjectReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <cerrno>
#include <stdexcept>

#include <unistd.h>

namespace {

// Kept files are looked for up to this many names; a folder holding more is not one this store
// filled.
constexpr int kMostKeptFiles = 1000;

// The n-th place for a kept file: the first name itself, then "<first>.2", "<first>.3", ...
QString keptName(const QString &first, int n)
{
    return n == 1 ? first : first + QLatin1Char('.') + QString::number(n);
}

} // namespace

TorSettingsStore::TorSettingsStore(const QString &directory)
{
    const QString base = directory.isEmpty() ? TorProductDirectory::path() : directory;
    m_settingsPath = QDir(base).filePath(QStringLiteral("settings.json"));
}

void TorSettingsStore::warn(const QString &message) const
{
    if (m_warningHandler)
        m_warningHandler(message);
    else
        TaviAppLogger::shared(QStringLiteral("Quillon")).log(TaviLogLevel::warn, QStringLiteral("settings"), message);
}

QString TorSettingsStore::backupPlaceFor(const QByteArray &bytes, bool *held) const
{
    for (int n = 1; n <= kMostKeptFiles; ++n) {
        const QString place = keptName(backupURL(), n);
        const QFileInfo info(place);
        if (!info.exists() && !info.isSymLink()) {
            if (held)
                *held = false;
            return place;
        }
        // The same bytes kept before (a save that failed after its copy, the same file damaged
        // the same way): kept already.
        if (!info.isSymLink() && info.isFile() && info.size() == bytes.size()) {
            QFile kept(place);
            if (kept.open(QIODevice::ReadOnly) && kept.readAll() == bytes) {
                if (held)
                    *held = true;
                return place;
            }
        }
    }
    return {};
}

std::pair<QString, bool> TorSettingsStore::keepUnreadable(const QByteArray &bytes) const
{
    const auto failure = [this](const QString &reason) {
        return std::runtime_error(QStringLiteral("Could not keep a copy of %1: %2").arg(m_settingsPath, reason).toStdString());
    };
    // Each kept file is one the user may still need (the bridge lines of an earlier hand edit):
    // created new, never written over, also when another process takes a name meanwhile.
    for (int attempt = 0; attempt < kMostKeptFiles; ++attempt) {
        bool held = false;
        const QString place = backupPlaceFor(bytes, &held);
        if (place.isEmpty())
            throw failure(QStringLiteral("%1 and the next %2 names are taken").arg(backupURL()).arg(kMostKeptFiles - 1));
        if (held)
            return {place, false};
        QFile file(place);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, TaviAtomicFile::ownerOnly)) {
            if (QFileInfo::exists(place) || QFileInfo(place).isSymLink())
                continue;
            throw failure(file.errorString());
        }
        QString reason;
        if (file.write(bytes) != bytes.size() || !file.flush())
            reason = file.errorString();
        else if (::fsync(file.handle()) != 0)
            reason = qt_error_string(errno);
        if (!reason.isEmpty()) {
            file.close();
            // A part of the file is no copy of it.
            QFile::remove(place);
            throw failure(reason);
        }
        file.close();
        return {place, true};
    }
    throw failure(QStringLiteral("every name from %1 on was taken while it was written").arg(backupURL()));
}

TorSettings TorSettingsStore::load() const
{
    m_lastLoadBackupURL.reset();
    QFile file(m_settingsPath);
    if (!file.open(QIODevice::ReadOnly))
        return TorSettings();
    const QByteArray data = file.readAll();
    file.close();

    const std::optional<TorSettings> decoded = TorSettings::fromJsonData(data);
    if (!decoded) {
        const QString place = backupPlaceFor(data);
        m_lastLoadBackupURL = place.isEmpty() ? backupURL() : place;
        if (!m_reportedUnreadable) {
            m_reportedUnreadable = true;
            warn(QStringLiteral("Could not read %1; using the default settings. The file is kept and copied to %2 "
                                "before it is next saved.")
                     .arg(m_settingsPath, *m_lastLoadBackupURL));
        }
        return TorSettings();
    }
    // A file that reads again: the next one that does not is reported anew.
    m_reportedUnreadable = false;

    // Rewrite a file of an older layout once (also when the command-line tool
    // is the first to read it).
    const std::optional<QJsonObject> object = TaviJsonObjectReader::parseObject(data);
    if (!object)
        return *decoded;
    // Compared as an integer: the largest versions do not survive a round
    // trip through a double.
    const std::optional<qint64> version =
        TaviJsonObjectReader::toInt64(object->value(QStringLiteral("settingsSchemaVersion")));
    if (version && *version > 1)
        return *decoded;
    if (TaviAtomicFile::makePrivateFolder(QFileInfo(m_settingsPath).absolutePath()))
        return *decoded;
    TaviAtomicFile::write(m_settingsPath, decoded->toJsonData(), TaviAtomicFile::ownerOnly);
    return *decoded;
}

void TorSettingsStore::save(const TorSettings &settings) const
{
    TorProductDirectory::makePrivate(QFileInfo(m_settingsPath).absolutePath());

    // Keep a hand-edited file that no longer decodes instead of losing it.
    QFile existing(m_settingsPath);
    if (existing.open(QIODevice::ReadOnly)) {
        const QByteArray old = existing.readAll();
        existing.close();
        if (!TorSettings::fromJsonData(old)) {
            const auto [place, written] = keepUnreadable(old);
            if (written)
                warn(QStringLiteral("Kept the unreadable settings file %1 as %2.").arg(m_settingsPath, place));
        }
    }

    if (const std::optional<QString> error =
            TaviAtomicFile::write(m_settingsPath, settings.toJsonData(), TaviAtomicFile::ownerOnly))
        throw std::runtime_error(QStringLiteral("Could not write %1: %2").arg(m_settingsPath, *error).toStdString());
    // The file reads now: one that is damaged later is reported anew.
    m_reportedUnreadable = false;
}
