#include "TaviKit/Platform/TaviSingleInstance.h"

#include "TaviKit/Platform/TaviSingleInstanceService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>

#include <algorithm>
#include <limits>

const QString TaviSingleInstance::objectPath = QStringLiteral("/com/brimstead/Application");

namespace {
// The most of a hand-over's time kept back for the owner's answer to come back: an owner takes a
// call only while at least this much is left, so an answer it sends arrives before its caller
// gives up.
constexpr qint64 kAnswerMarginMs = 1000;

// A blocking call's time limit until `deadline`: at least a millisecond, since zero would mean
// the bus's own default (25 s).
int timeoutFor(QDeadlineTimer deadline)
{
    return int(std::clamp<qint64>(deadline.remainingTime(), 1, std::numeric_limits<int>::max()));
}

// One question to the bus itself (org.freedesktop.DBus). The bus daemon answers at once; it is
// given the answer margin at least, also when the hand-over's own time is nearly up.
QDBusMessage askBus(const QDBusConnection &bus, const QString &method, const QString &name, QDeadlineTimer deadline)
{
    if (deadline.remainingTime() < kAnswerMarginMs)
        deadline = QDeadlineTimer(kAnswerMarginMs);
    QDBusMessage question = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                           QStringLiteral("/org/freedesktop/DBus"),
                                                           QStringLiteral("org.freedesktop.DBus"), method);
    question << name;
    return bus.call(question, QDBus::Block, timeoutFor(deadline));
}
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

std::optional<QUrl> TaviSingleInstance::linkFromText(const QString &text)
{
    QUrl url(text, QUrl::StrictMode);
    // A scheme of one letter is a drive, not a scheme.
    if (!url.isValid() || url.scheme().size() < 2)
        return std::nullopt;
    return url;
}

TaviSingleInstance::HandOverResult TaviSingleInstance::handOver(const QString &serviceName, const QStringList &urls,
                                                                QDeadlineTimer deadline)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return HandOverResult::notAnswered;
    // The owner of this moment, by its unique name: a unique name is never given twice, so once
    // it has left the bus, the process behind it takes nothing more.
    const QDBusMessage owner = askBus(bus, QStringLiteral("GetNameOwner"), serviceName, deadline);
    if (owner.type() != QDBusMessage::ReplyMessage || owner.arguments().isEmpty()) {
        return owner.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")
            ? HandOverResult::noOwner
            : HandOverResult::notAnswered;
    }
    const QString ownerName = owner.arguments().constFirst().toString();

    const qint64 leftMs = std::max<qint64>(1, deadline.remainingTime());
    const qint64 marginMs = std::min(kAnswerMarginMs, leftMs / 5);
    const qint64 takeBy =
        TaviSingleInstanceService::monotonicNow() + (leftMs - marginMs) * qint64(1000000);

    QDBusMessage call = QDBusMessage::createMethodCall(ownerName, objectPath, TaviSingleInstanceService::interfaceName,
                                                       QStringLiteral("HandOver"));
    call << urls << qlonglong(takeBy);
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutFor(deadline));
    if (reply.type() == QDBusMessage::ReplyMessage)
        return HandOverResult::accepted;
    const QString error = reply.errorName();
    if (error == TaviSingleInstanceService::errorEnding)
        return HandOverResult::ending;
    if (error == TaviSingleInstanceService::errorExpired)
        return HandOverResult::notAnswered;
    const QDBusError::ErrorType type = QDBusError(reply).type();
    if (type == QDBusError::UnknownMethod) {
        // An instance of an earlier version (still running across an upgrade) knows only the
        // calls without a deadline; it refused this one at once, so nothing of it ran.
        QDBusMessage earlier = QDBusMessage::createMethodCall(ownerName, objectPath,
                                                              TaviSingleInstanceService::interfaceName,
                                                              urls.isEmpty() ? QStringLiteral("Reopen")
                                                                             : QStringLiteral("OpenURLs"));
        if (!urls.isEmpty())
            earlier << urls;
        const QDBusMessage answer = bus.call(earlier, QDBus::Block, timeoutFor(deadline));
        return answer.type() == QDBusMessage::ReplyMessage ? HandOverResult::accepted : HandOverResult::notAnswered;
    }
    // The owner left the bus just before the call.
    if (type == QDBusError::ServiceUnknown || error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return HandOverResult::noOwner;
    // No answer: the owner went away with the call (killed, or at the very end of a quit), or it is
    // there and silent (frozen), and the time is up. The same error says both; whether its
    // connection is still on the bus tells them apart. A silent owner may yet wake and read the
    // call: it drops it as late.
    const QDBusMessage stillThere = askBus(bus, QStringLiteral("NameHasOwner"), ownerName, deadline);
    if (stillThere.type() == QDBusMessage::ReplyMessage && !stillThere.arguments().isEmpty()
        && !stillThere.arguments().constFirst().toBool())
        return HandOverResult::ownerLeft;
    return HandOverResult::notAnswered;
}

bool TaviSingleInstance::forwardToRunningInstance(const QString &serviceName, const QStringList &urls,
                                                  std::chrono::milliseconds limit)
{
    return handOver(serviceName, urls, QDeadlineTimer(limit)) == HandOverResult::accepted;
}
