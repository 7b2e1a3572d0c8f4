#pragma once

#include "TaviKit/Platform/TaviUserDefaultsStore.h"
#include "TaviKit/SystemAccess/TaviDefaultsDictionary.h"

#include <QDateTime>
#include <QString>

// Which privacy requests a program has already shown, so that a request meant to be shown
// once is shown once. Kept in the user defaults as one dictionary under `storageKey`: prompt
// key (chosen by the caller) -> the moment it was marked, in seconds since 1970-01-01 UTC
// (fractions kept). A stored value of another shape reads as empty and is replaced at the
// next write.
//
// Each operation's read-test-write is one step under a lock that belongs to the defaults
// file and storage key for the whole process: two threads, or two ledgers over the same key,
// that claim one prompt get true exactly once. Shared by reference; not copied.
class TaviPermissionPromptLedger
{
public:
    explicit TaviPermissionPromptLedger(const QString &storageKey,
                                        const TaviUserDefaultsStore &defaults = TaviUserDefaultsStore());
    TaviPermissionPromptLedger(const TaviPermissionPromptLedger &) = delete;
    TaviPermissionPromptLedger &operator=(const TaviPermissionPromptLedger &) = delete;

    bool hasPrompted(const QString &promptKey) const;
    // Stores `at` under the key (replacing an earlier moment).
    void markPrompted(const QString &promptKey, const QDateTime &at = QDateTime::currentDateTimeUtc());
    // True, and the moment stored, when the key was not there; false and nothing written
    // otherwise. Show the request only on true.
    bool claimOneTimePrompt(const QString &promptKey, const QDateTime &at = QDateTime::currentDateTimeUtc());
    // Removes the key (the dictionary is written back also when it was not there).
    void reset(const QString &promptKey);
    // Removes the whole stored value.
    void resetAll();

private:
    TaviDefaultsDictionary m_dictionary;
};
