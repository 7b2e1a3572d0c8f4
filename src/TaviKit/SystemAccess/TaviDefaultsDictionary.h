#pragma once

#include "TaviKit/Platform/TaviUserDefaultsStore.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>

// The one dictionary that a small persistent store keeps in a user-defaults file under its
// storage key, read whole and written whole.
//
// Every read-modify-write runs under a lock that belongs to the (file, key) pair for the
// whole process, so two stores over one key never lose each other's writes. The lock is
// held only around the file access and the caller's edit, never around a platform call.
//
// A stored value counts only when it is a map whose every value passes `isEntry`: a
// missing value, another type, or a map with even one other entry reads as empty (and is
// replaced at the next write).
class TaviDefaultsDictionary
{
public:
    using EntryCheck = std::function<bool(const QVariant &)>;

    TaviDefaultsDictionary(TaviUserDefaultsStore defaults, QString storageKey, EntryCheck isEntry);

    QVariantMap read() const;
    // Runs `edit` on the stored map; writes the map back when `edit` returns true.
    // Returns what `edit` returned.
    bool update(const std::function<bool(QVariantMap &)> &edit) const;
    // Removes the whole value.
    void removeAll() const;

    const QString &storageKey() const { return m_storageKey; }

private:
    QVariantMap readLocked() const;

    TaviUserDefaultsStore m_defaults;
    QString m_storageKey;
    EntryCheck m_isEntry;
    std::shared_ptr<std::mutex> m_lock;
};
