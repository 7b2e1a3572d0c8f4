/*
 * Guards a single stored map with a process-wide mutex for each (file, key), so every read, update
 * and removal through any dictionary on the same pair runs one at a time.
 */
#include "TaviKit/SystemAccess/TaviDefaultsDictionary.h"

#include <QHash>

#include <utility>

// One lock per (file, key) for the life of the process.
static std::shared_ptr<std::mutex> lockFor(const QString &file, const QString &key)
{
    static std::mutex registryLock;
    static QHash<QString, std::shared_ptr<std::mutex>> registry;
    // The NUL separator keeps file "a" with key "bc" apart from file "ab" with key "c".
    const QString id = file + QChar(0) + key;
    std::lock_guard guard(registryLock);
    // operator[] inserts an empty pointer for a new id; entries are never removed, so a lock
    // outlives the dictionaries that use it.
    std::shared_ptr<std::mutex> &lock = registry[id];
    if (!lock)
        lock = std::make_shared<std::mutex>();
    return lock;
}

TaviDefaultsDictionary::TaviDefaultsDictionary(TaviUserDefaultsStore defaults, QString storageKey, EntryCheck isEntry)
    : m_defaults(std::move(defaults))
    , m_storageKey(std::move(storageKey))
    , m_isEntry(std::move(isEntry))
    , m_lock(lockFor(m_defaults.filePath(), m_storageKey))
{
}

QVariantMap TaviDefaultsDictionary::readLocked() const
{
    const QVariant stored = m_defaults.value(m_storageKey);
    if (stored.typeId() != QMetaType::QVariantMap)
        return {};
    QVariantMap map = stored.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!m_isEntry(it.value()))
            return {};
    }
    return map;
}

QVariantMap TaviDefaultsDictionary::read() const
{
    std::lock_guard guard(*m_lock);
    return readLocked();
}

bool TaviDefaultsDictionary::update(const std::function<bool(QVariantMap &)> &edit) const
{
    std::lock_guard guard(*m_lock);
    QVariantMap map = readLocked();
    // The mutex is not recursive: `edit` must not read or update a dictionary on the same file and
    // key, or it deadlocks.
    if (!edit(map))
        return false;
    m_defaults.setValue(m_storageKey, map);
    return true;
}

void TaviDefaultsDictionary::removeAll() const
{
    std::lock_guard guard(*m_lock);
    m_defaults.remove(m_storageKey);
}
