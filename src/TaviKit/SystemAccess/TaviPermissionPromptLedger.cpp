/*
 * Records, per prompt key, the moment a privacy request was shown, in a TaviDefaultsDictionary
 * whose values must be numbers. Every change goes through the dictionary's update callback:
 * returning true lets the map be written back, and returning false leaves the stored value
 * untouched.
 */
#include "TaviKit/SystemAccess/TaviPermissionPromptLedger.h"

// Validator for stored values: only the listed numeric types pass, so a string or bool value does
// not.
static bool isMoment(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

static double secondsSince1970(const QDateTime &at)
{
    // Milliseconds become fractional seconds: 1500 ms after the epoch gives 1.5.
    return double(at.toMSecsSinceEpoch()) / 1000.0;
}

TaviPermissionPromptLedger::TaviPermissionPromptLedger(const QString &storageKey, const TaviUserDefaultsStore &defaults)
    : m_dictionary(defaults, storageKey, isMoment)
{
}

bool TaviPermissionPromptLedger::hasPrompted(const QString &promptKey) const
{
    return m_dictionary.read().contains(promptKey);
}

void TaviPermissionPromptLedger::markPrompted(const QString &promptKey, const QDateTime &at)
{
    m_dictionary.update([&](QVariantMap &map) {
        map.insert(promptKey, secondsSince1970(at));
        return true;
    });
}

bool TaviPermissionPromptLedger::claimOneTimePrompt(const QString &promptKey, const QDateTime &at)
{
    return m_dictionary.update([&](QVariantMap &map) {
        if (map.contains(promptKey))
            return false;
        map.insert(promptKey, secondsSince1970(at));
        return true;
    });
}

void TaviPermissionPromptLedger::reset(const QString &promptKey)
{
    m_dictionary.update([&](QVariantMap &map) {
        map.remove(promptKey);
        return true;
    });
}

void TaviPermissionPromptLedger::resetAll()
{
    m_dictionary.removeAll();
}
