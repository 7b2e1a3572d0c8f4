#include "TaviKit/Platform/TaviSingleInstance.h"

#include "TaviKit/Platform/TaviSingleInstanceService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>

#include <algorithm>

const QString TaviSingleInstance::objectPath = QStringLiteral("/com/brimstead/Application");

namespace {
// The most of a hand-over's time kept back for the owner's answer to come back: an owner takes a
// call only while at least this much is left, so an answer it sends arrives before its caller
// gives up.
constexpr qint64 kAnswerMarginMs = 1000;
} // namespace

TaviSingleInstance::TaviSingleInstance(QObject *parent)
    : QObject(parent)
    , m_service(std::make_unique<TaviSingleInstanceService>())
{
    m_thread.setObjectName(QStringLiteral("TaviSingleInstance"));
    // Emitted on the service's thread, re-emitted here on the main thread, in their order.
    connect(m_service.get(), &TaviSingleInstanceService::reopenRequested, this, &TaviSingleInstance::reopenRequested,
            Qt::QueuedConnection);
    connect(m_service.get(), &TaviSingleInstanceService::openURLsRequested, this,
            &TaviSingleInstance::openURLsRequested, Qt::QueuedConnection);
}

TaviSingleInstance::~TaviSingleInstance()
{
    m_service->close();
    if (!m_connectionName.isEmpty()) {
        QDBusConnection bus(m_connectionName);
        bus.unregisterObject(objectPath);
        if (!m_serviceName.isEmpty())
            bus.unregisterService(m_serviceName);
        QDBusConnection::disconnectFromBus(m_connectionName);
    }
    m_thread.quit();
    m_thread.wait();
}

bool TaviSingleInstance::claim(const QString &serviceName, Claim mode)
{
    if (!m_connectionName.isEmpty())
        return false;
    // A connection of its own: the application's shared session bus connection holds back every
    // call it receives until the main loop has started, and the hand-over must be answered from
    // the moment the name is owned.
    m_connectionName = QStringLiteral("TaviSingleInstance-%1").arg(quintptr(this), 0, 16);
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
    if (!bus.isConnected() || !bus.interface())
        return false;
    // Answering starts with the name: the service's thread runs first.
    if (!m_thread.isRunning()) {
        m_service->moveToThread(&m_thread);
        m_thread.start();
    }
    if (!bus.registerObject(objectPath, m_service.get(), QDBusConnection::ExportScriptableSlots))
        return false;
    const auto reply = bus.interface()->registerService(
        serviceName,
        mode == Claim::waitInLine ? QDBusConnectionInterface::QueueService : QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    const bool owned = reply.isValid()
        && (reply.value() == QDBusConnectionInterface::ServiceRegistered
            || (mode == Claim::waitInLine && reply.value() == QDBusConnectionInterface::ServiceQueued));
    if (!owned) {
        bus.unregisterObject(objectPath);
        return false;
    }
    m_serviceName = serviceName;
    return true;
}

void TaviSingleInstance::close()
{
    m_service->close();
}

TaviSingleInstance::HandOverResult TaviSingleInstance::handOver(const QString &serviceName, const QStringList &urls,
                                                                QDeadlineTimer deadline)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return HandOverResult::notAnswered;
    const qint64 leftMs = std::max<qint64>(1, deadline.remainingTime());
    const qint64 marginMs = std::min(kAnswerMarginMs, leftMs / 5);
    const qint64 takeBy =
        TaviSingleInstanceService::monotonicNow() + (leftMs - marginMs) * qint64(1000000);

    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, TaviSingleInstanceService::interfaceName,
                                                       QStringLiteral("HandOver"));
    call << urls << qlonglong(takeBy);
    // At least a millisecond: a limit of zero would mean the bus's own default (25 s).
    const QDBusMessage reply = bus.call(call, QDBus::Block, int(std::max<qint64>(1, deadline.remainingTime())));
    if (reply.type() == QDBusMessage::ReplyMessage)
        return HandOverResult::accepted;
    const QString error = reply.errorName();
    if (error == TaviSingleInstanceService::errorEnding)
        return HandOverResult::ending;
    const QDBusError::ErrorType type = QDBusError(reply).type();
    if (type == QDBusError::UnknownMethod) {
        // An instance of an earlier version (still running across an upgrade) knows only the
        // calls without a deadline; it refused this one at once, so nothing of it ran.
        QDBusMessage earlier = QDBusMessage::createMethodCall(serviceName, objectPath,
                                                              TaviSingleInstanceService::interfaceName,
                                                              urls.isEmpty() ? QStringLiteral("Reopen")
                                                                             : QStringLiteral("OpenURLs"));
        if (!urls.isEmpty())
            earlier << urls;
        const QDBusMessage answer = bus.call(earlier, QDBus::Block, int(std::max<qint64>(1, deadline.remainingTime())));
        return answer.type() == QDBusMessage::ReplyMessage ? HandOverResult::accepted : HandOverResult::notAnswered;
    }
    if (type == QDBusError::ServiceUnknown || error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return HandOverResult::noOwner;
    // Timed out, refused as late, or the owner went away with the call: nothing of it runs.
    return HandOverResult::notAnswered;
}

bool TaviSingleInstance::forwardToRunningInstance(const QString &serviceName, const QStringList &urls,
                                                  std::chrono::milliseconds limit)
{
    return handOver(serviceName, urls, QDeadlineTimer(limit)) == HandOverResult::accepted;
}
