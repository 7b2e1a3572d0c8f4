#include "TaviKit/Platform/TaviUserDefaultsStore.h"

#include "TaviKit/Platform/TaviPlatformPaths.h"

#include <QSettings>

#include <utility>

TaviUserDefaultsStore::TaviUserDefaultsStore(QString filePath) : m_filePath(std::move(filePath)) {}

QString TaviUserDefaultsStore::filePath() const
{
    return m_filePath.isEmpty() ? TaviPlatformPaths::userDefaultsFile() : m_filePath;
}

QVariant TaviUserDefaultsStore::value(const QString &key, const QVariant &fallback) const
{
    QSettings settings(filePath(), QSettings::IniFormat);
    return settings.value(key, fallback);
}

bool TaviUserDefaultsStore::contains(const QString &key) const
{
    QSettings settings(filePath(), QSettings::IniFormat);
    return settings.contains(key);
}

void TaviUserDefaultsStore::setValue(const QString &key, const QVariant &value) const
{
    QSettings settings(filePath(), QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
}

void TaviUserDefaultsStore::remove(const QString &key) const
{
    QSettings settings(filePath(), QSettings::IniFormat);
    settings.remove(key);
    settings.sync();
}
