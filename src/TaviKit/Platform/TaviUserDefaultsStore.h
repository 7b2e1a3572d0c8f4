#pragma once

#include <QString>
#include <QVariant>

// One user-defaults file, handed to the kit's small persistent stores (which take the store
// they keep their value in at construction). The default store is the kit's shared file
// (TaviPlatformPaths::userDefaultsFile, resolved at every call); a store made with a path
// keeps its values in that INI file instead. Nothing is cached in the object: each call
// opens the file afresh, so a write by another store, part of the program or program is
// seen at the next read. Values keep their type (a map of byte arrays reads back as one).
// Writes keep the file readable by this user alone (mode 0600).
class TaviUserDefaultsStore
{
public:
    TaviUserDefaultsStore() = default;
    explicit TaviUserDefaultsStore(QString filePath);

    // The file the next call reads or writes.
    QString filePath() const;

    QVariant value(const QString &key, const QVariant &fallback = {}) const;
    bool contains(const QString &key) const;
    void setValue(const QString &key, const QVariant &value) const;
    void remove(const QString &key) const;

    bool operator==(const TaviUserDefaultsStore &) const = default;

private:
    QString m_filePath; // empty: the kit's shared file
};
