#include "TaviKit/Platform/TaviSingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <algorithm>

const QString TaviSingleInstance::objectPath = QStringLiteral("/com/brimstead/Application");

TaviSingleInstance::TaviSingleInstance(QObject *parent)
    : QObject(parent)
{
}

TaviSingleInstance::~TaviSingleInstance()
{
    if (!m_serviceName.isEmpty()) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(objectPath);
        bus.unregisterService(m_serviceName);
    }
}

bool TaviSingleInstance::claim(const QString &serviceName)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const auto reply = bus.interface()->registerService(serviceName, QDBusConnectionInterface::DontQueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered)
        return false;
    if (!bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots)) {
        bus.unregisterService(serviceName);
        return false;
    }
    m_serviceName = serviceName;
    return true;
}

bool TaviSingleInstance::forwardToRunningInstance(const QString &serviceName, const QStringList &urls,
                                                  std::chrono::milliseconds limit)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = urls.isEmpty()
        ? QDBusMessage::createMethodCall(serviceName, objectPath, QStringLiteral("com.brimstead.Application"),
                                         QStringLiteral("Reopen"))
        : QDBusMessage::createMethodCall(serviceName, objectPath, QStringLiteral("com.brimstead.Application"),
                                         QStringLiteral("OpenURLs"));
    if (!urls.isEmpty())
        call << urls;
    // At least a millisecond: a limit of zero would mean the bus's own default (25 s).
    const QDBusMessage reply = bus.call(call, QDBus::Block, int(std::max<qint64>(1, limit.count())));
    return reply.type() == QDBusMessage::ReplyMessage;
}

void TaviSingleInstance::Reopen()
{
    Q_EMIT reopenRequested();
}

void TaviSingleInstance::OpenURLs(const QStringList &urls)
{
    QList<QUrl> parsed;
    for (const QString &text : urls) {
        const QUrl url(text, QUrl::StrictMode);
        if (url.isValid())
            parsed << url;
    }
    Q_EMIT openURLsRequested(parsed);
}
