/*
 * Free functions over a default-constructed TaviUserDefaultsStore, so each call opens the kit's
 * shared file afresh.
 */
#include "TaviKit/Platform/TaviUserDefaults.h"

#include "TaviKit/Platform/TaviUserDefaultsStore.h"

namespace TaviUserDefaults {

QVariant value(const QString &key, const QVariant &fallback)
{
    return TaviUserDefaultsStore().value(key, fallback);
}

QString string(const QString &key)
{
    const QVariant v = value(key);
    // Only a value held as QString is returned; a value of any other type gives an empty string
    // instead of converted text.
    if (!v.isValid() || v.typeId() != QMetaType::QString)
        return {};
    return v.toString();
}

bool contains(const QString &key)
{
    return TaviUserDefaultsStore().contains(key);
}

void setValue(const QString &key, const QVariant &value)
{
    TaviUserDefaultsStore().setValue(key, value);
}

void remove(const QString &key)
{
    TaviUserDefaultsStore().remove(key);
}

} // namespace TaviUserDefaults
