#include "TaviKit/Platform/TaviUserDefaults.h"

#include "TaviKit/Platform/TaviPlatformPaths.h"

#include <QSettings>

namespace TaviUserDefaults {


QVariant value(const QString &key, const QVariant &fallback)
{
    QSettings settings(TaviPlatformPaths::userDefaultsFile(), QSettings::IniFormat);
    return settings.value(key, fallback);
}

QString string(const QString &key)
{
    const QVariant v = value(key);
    if (!v.isValid() || v.typeId() != QMetaType::QString)
        return {};
    return v.toString();
}

bool contains(const QString &key)
{
    QSettings settings(TaviPlatformPaths::userDefaultsFile(), QSettings::IniFormat);
    return settings.contains(key);
}

void setValue(const QString &key, const QVariant &value)
{
    QSettings settings(TaviPlatformPaths::userDefaultsFile(), QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
}

void remove(const QString &key)
{
    QSettings settings(TaviPlatformPaths::userDefaultsFile(), QSettings::IniFormat);
    settings.remove(key);
    settings.sync();
}

} // namespace TaviUserDefaults
