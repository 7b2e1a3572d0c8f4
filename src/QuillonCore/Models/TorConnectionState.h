/*
 * Models the daemon connection as one kind plus payload fields shared between kinds: m_progress
 * and m_text serve bootstrapping, and m_text alone serves error. The kind constructor is private,
 * so only default construction and the static make functions create states. summary() and
 * message() return text only for their own kind, so reading the wrong one yields an empty string.
 */
#pragma once

#include "TaviKit/Localization/TaviLanguage.h"

#include <QMetaType>
#include <QString>

// The daemon connection as the application sees it.
class TorConnectionState
{
public:
    enum Kind : quint8 { stopped, missingBinary, bootstrapping, connected, reconnecting, error };

    TorConnectionState() = default;
    // Each make function sets only the payload its kind uses; the other fields keep their defaults
    // of 0 and empty text.
    static TorConnectionState makeStopped() { return TorConnectionState(stopped); }
    static TorConnectionState makeMissingBinary() { return TorConnectionState(missingBinary); }
    static TorConnectionState makeBootstrapping(int progress, const QString &summary);
    static TorConnectionState makeConnected() { return TorConnectionState(connected); }
    static TorConnectionState makeReconnecting() { return TorConnectionState(reconnecting); }
    static TorConnectionState makeError(const QString &message);

    Kind kind() const { return m_kind; }
    // Payload of `bootstrapping` (as stored, not clamped).
    int progress() const { return m_progress; }
    QString summary() const { return m_kind == bootstrapping ? m_text : QString(); }
    // Payload of `error`.
    QString message() const { return m_kind == error ? m_text : QString(); }

    bool isConnected() const { return m_kind == connected; }
    bool isBootstrapping() const { return m_kind == bootstrapping; }
    // True for the three kinds in which the daemon is starting, running or rebuilding; stopped,
    // missingBinary and error are false.
    bool isActive() const { return m_kind == bootstrapping || m_kind == connected || m_kind == reconnecting; }
    // Percent: bootstrapping clamped to 0...100, connected 100, otherwise 0.
    int bootstrapProgress() const;
    QString statusTitle(TaviLanguage language) const;

    bool operator==(const TorConnectionState &other) const;
    bool operator!=(const TorConnectionState &other) const { return !(*this == other); }

private:
    explicit TorConnectionState(Kind kind) : m_kind(kind) {}

    // Default construction gives stopped with no payload, the same as makeStopped().
    Kind m_kind = stopped;
    int m_progress = 0;
    // Holds the bootstrap summary or the error message, depending on m_kind.
    QString m_text;
};

Q_DECLARE_METATYPE(TorConnectionState)
