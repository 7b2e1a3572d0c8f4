#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <chrono>

// Keeps one running instance of a program per session: the first instance owns
// a D-Bus name on the session bus; a later launch hands its URLs (or a plain
// "reopen") to that instance and ends.
class TaviSingleInstance : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.brimstead.Application")
public:
    static const QString objectPath; // "/com/brimstead/Application"

    explicit TaviSingleInstance(QObject *parent = nullptr);
    ~TaviSingleInstance() override;

    // Owns `serviceName` on the session bus and answers there; false when
    // another process already owns it (or there is no session bus).
    bool claim(const QString &serviceName);
    // Asks the instance that owns `serviceName` to reopen, or to open the URLs;
    // true when it answered within `limit`.
    static bool forwardToRunningInstance(const QString &serviceName, const QStringList &urls,
                                         std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

public Q_SLOTS:
    Q_SCRIPTABLE void Reopen();
    Q_SCRIPTABLE void OpenURLs(const QStringList &urls);

Q_SIGNALS:
    void reopenRequested();
    void openURLsRequested(const QList<QUrl> &urls);

private:
    QString m_serviceName;
};
