#pragma once

#include <QDBusMessage>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class QThread;
class StandInPrompter;

// A real gnome-keyring-daemon (its Secret Service only) on the session bus this process uses,
// with its keyrings below the test's HOME and its sockets in a runtime folder of its own
// (inside `root`). It creates and unlocks the "login" collection with `password`. Whatever
// would ask the user to unlock something asks this process, which refuses each prompt (the
// daemon then ends it as dismissed) and counts it: no prompter program is started, display or
// not. Stops the daemon when destroyed.
class PrivateGnomeKeyring
{
public:
    static const QString password;             // "test-login-password"
    static const QString loginCollection;      // its object path

    explicit PrivateGnomeKeyring(QString root);
    ~PrivateGnomeKeyring();

    // Starts the daemon and waits until its Secret Service answers; false with error() when not.
    bool start();
    // Ends the daemon and waits until its name has left the bus.
    bool stop();
    QString error() const { return m_error; }
    // How many prompts the daemon has begun since start() (each refused).
    int promptsBegun() const;

    // Locks the "login" collection, as the desktop does when the screen locks.
    static bool lockLogin();
    // Unlocks it with its password, asking nobody (as the user's login does).
    static bool unlockLogin();

    // A call to the Secret Service (org.freedesktop.secrets), waiting for its answer.
    static QDBusMessage call(const QString &path, const QString &interface, const QString &method,
                             const QVariantList &arguments);
    // The items whose attributes are `attributes`, unlocked and locked; none when the search fails.
    static std::optional<QStringList> itemPaths(const QMap<QString, QString> &attributes);
    // The item's Label property.
    static QString itemLabel(const QString &itemPath);

private:
    void stopPrompter();

    QString m_root;
    QProcess m_daemon;
    QString m_error;
    QThread *m_prompterThread = nullptr;
    StandInPrompter *m_prompter = nullptr;
};
