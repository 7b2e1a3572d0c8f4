#include "QuillonCore/Services/TorSettingsStore.h"

#include "TaviKit/Platform/TaviAtomicFile.h"
#include "TaviKit/Utilities/TaviAppLogger.h"
#include "QuillonCore/Services/TorProductDirectory.h"
#include "TaviKit/Utilities/TaviJsonObjectReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <stdexcept>

TorSettingsStore::TorSettingsStore(const QString &directory)
{
    const QString base = directory.isEmpty() ? TorProductDirectory::path() : directory;
    m_settingsPath = QDir(base).filePath(QStringLiteral("settings.json"));
}

TorSettings TorSettingsStore::load() const
{
    m_lastLoadUnreadable = false;
    QFile file(m_settingsPath);
    if (!file.open(QIODevice::ReadOnly))
        return TorSettings();
    const QByteArray data = file.readAll();
    file.close();

    const std::optional<TorSettings> decoded = TorSettings::fromJsonData(data);
    if (!decoded) {
        m_lastLoadUnreadable = true;
        if (!m_reportedUnreadable) {
            m_reportedUnreadable = true;
            const QString warning = QStringLiteral("Could not read %1; using the default settings. The file is kept "
                                                   "and copied to %2 before it is next saved.")
                                        .arg(m_settingsPath, backupURL());
            if (m_warningHandler)
                m_warningHandler(warning);
            else
                TaviAppLogger::shared(QStringLiteral("Quillon")).log(TaviLogLevel::warn, QStringLiteral("settings"), warning);
        }
        return TorSettings();
    }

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
            if (const std::optional<QString> error = TaviAtomicFile::write(backupURL(), old, TaviAtomicFile::ownerOnly))
                throw std::runtime_error(
                    QStringLiteral("Could not keep a copy of %1: %2").arg(m_settingsPath, *error).toStdString());
        }
    }

    if (const std::optional<QString> error =
            TaviAtomicFile::write(m_settingsPath, settings.toJsonData(), TaviAtomicFile::ownerOnly))
        throw std::runtime_error(QStringLiteral("Could not write %1: %2").arg(m_settingsPath, *error).toStdString());
}
