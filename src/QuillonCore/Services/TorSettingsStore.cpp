#include "QuillonCore/Services/TorSettingsStore.h"

#include "TaviKit/Utilities/TaviAppLogger.h"
#include "QuillonCore/Services/TorProductDirectory.h"
#include "TaviKit/Utilities/TaviJsonObjectReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSaveFile>

#include <stdexcept>

TorSettingsStore::TorSettingsStore(const QString &directory)
{
    const QString base = directory.isEmpty() ? TorProductDirectory::path() : directory;
    m_settingsPath = QDir(base).filePath(QStringLiteral("settings.json"));
}

bool TorSettingsStore::writeAtomically(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

TorSettings TorSettingsStore::load() const
{
    QFile file(m_settingsPath);
    if (!file.open(QIODevice::ReadOnly))
        return TorSettings();
    const QByteArray data = file.readAll();
    file.close();

    const std::optional<TorSettings> decoded = TorSettings::fromJsonData(data);
    if (!decoded) {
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
    if (!QDir().mkpath(QFileInfo(m_settingsPath).absolutePath()))
        return *decoded;
    writeAtomically(m_settingsPath, decoded->toJsonData(), nullptr);
    return *decoded;
}

void TorSettingsStore::save(const TorSettings &settings) const
{
    const QString folder = QFileInfo(m_settingsPath).absolutePath();
    if (!QDir().mkpath(folder))
        throw std::runtime_error(QStringLiteral("Could not create the folder %1").arg(folder).toStdString());

    // Keep a hand-edited file that no longer decodes instead of losing it.
    QFile existing(m_settingsPath);
    if (existing.open(QIODevice::ReadOnly)) {
        const QByteArray old = existing.readAll();
        existing.close();
        if (!TorSettings::fromJsonData(old)) {
            QString error;
            if (!writeAtomically(backupURL(), old, &error))
                throw std::runtime_error(
                    QStringLiteral("Could not keep a copy of %1: %2").arg(m_settingsPath, error).toStdString());
        }
    }

    QString error;
    if (!writeAtomically(m_settingsPath, settings.toJsonData(), &error))
        throw std::runtime_error(QStringLiteral("Could not write %1: %2").arg(m_settingsPath, error).toStdString());
}
