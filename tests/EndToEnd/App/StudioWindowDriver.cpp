/*
 * Drives the Studio window for end-to-end tests. A message handler installed for the driver's
 * lifetime records view warnings into a mutex-guarded list; the list and the saved previous
 * handler are file-wide, so drivers alive at the same time share them. Lookups walk the whole item
 * tree from the window's content item. A click settles a frame, scrolls the enclosing Flickables,
 * checks the centre is inside the view, then sends a real mouse click. Before attach, find returns
 * null and click and saveScreenshot fail the test.
 */
#include "StudioWindowDriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTest>
#include <QWidget>

#include <cstdio>

namespace {

// Messages reach the handler on whatever thread logs them, so the list is only touched under this
// mutex.
QMutex warningsMutex;
QStringList recordedWarnings;
QtMessageHandler previousHandler = nullptr;

// What the views log comes with their qrc: address (QML errors, console.warn) or from the
// scene graph and image loading; the application's own warnings (a tool that failed, a missing
// tray) are the steps' business, not the window's.
bool isViewWarning(const QMessageLogContext &context, const QString &message)
{
    // The context's file and category pointers may be null and are then read as empty texts.
    const QString file = QString::fromUtf8(context.file ? context.file : "");
    const QString category = QString::fromUtf8(context.category ? context.category : "");
    return message.startsWith(QLatin1String("qrc:/")) || file.startsWith(QLatin1String("qrc:/"))
        || category.startsWith(QLatin1String("qt.qml")) || category.startsWith(QLatin1String("qt.quick"))
        || category.startsWith(QLatin1String("qt.scenegraph"));
}

void recordWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Debug and info messages and warnings from outside the views are not recorded, but every
    // message is still passed on to the previous handler when there is one.
    if ((type == QtWarningMsg || type == QtCriticalMsg) && isViewWarning(context, message)) {
        QMutexLocker locker(&warningsMutex);
        recordedWarnings << message;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

QList<QQuickItem *> itemTree(QQuickItem *top)
{
    // Breadth first, so find returns the shallowest match and siblings come in child order.
    QList<QQuickItem *> items;
    QList<QQuickItem *> pending{top};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        items << item;
        pending << item->childItems();
    }
    return items;
}

} // namespace

StudioWindowDriver::StudioWindowDriver()
{
    QMutexLocker locker(&warningsMutex);
    recordedWarnings.clear();
    // Each driver starts with an empty list, so warnings from an earlier test do not carry over;
    // the handler it replaces is kept both to chain to and to restore.
    previousHandler = qInstallMessageHandler(recordWarning);
}

StudioWindowDriver::~StudioWindowDriver()
{
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}

void StudioWindowDriver::attach(QWidget *window, QQuickWidget *rootView)
{
    m_window = window;
    m_rootView = rootView;
}

QQuickItem *StudioWindowDriver::find(const QString &objectName) const
{
    // Null before attach or while the widget has no quick window yet.
    if (!m_rootView || !m_rootView->quickWindow())
        return nullptr;
    const QList<QQuickItem *> items = itemTree(m_rootView->quickWindow()->contentItem());
    for (QQuickItem *item : items) {
        if (item->objectName() == objectName)
            return item;
    }
    return nullptr;
}

QQuickItem *StudioWindowDriver::findShown(const QString &objectName) const
{
    QQuickItem *item = find(objectName);
    // isVisible and isEnabled are false when any ancestor is hidden or disabled, so an item inside
    // a closed page does not count.
    return item && item->isVisible() && item->isEnabled() ? item : nullptr;
}

void StudioWindowDriver::settle()
{
    // Pending events run first, so the state changes they make are in the frame rendered next.
    QCoreApplication::processEvents();
    if (m_rootView)
        (void)m_rootView->grabFramebuffer(); // polish, sync and render, now
}

void StudioWindowDriver::scrollIntoView(QQuickItem *item)
{
    // The walk goes up from the item's parent and stops at the QML root object, or climbs to the
    // top when the root is not an item.
    const QQuickItem *content = m_rootView->rootObject() ? qobject_cast<QQuickItem *>(m_rootView->rootObject()) : nullptr;
    for (QQuickItem *ancestor = item->parentItem(); ancestor && ancestor != content; ancestor = ancestor->parentItem()) {
        if (!ancestor->inherits("QQuickFlickable"))
            continue;
        const QPointF centre = item->mapToItem(ancestor, QPointF(item->width() / 2, item->height() / 2));
        const qreal contentY = ancestor->property("contentY").toReal();
        // contentY is held between 0 and the content beyond the view: contentHeight 1000 and
        // height 400 give most 600, and an item centred at y 900 with contentY 0 asks for 0 + 900
        // - 200 = 700, clamped to 600.
        const qreal most = qMax<qreal>(0, ancestor->property("contentHeight").toReal() - ancestor->height());
        if (centre.y() < 0 || centre.y() > ancestor->height())
            ancestor->setProperty("contentY", qBound<qreal>(0, contentY + centre.y() - ancestor->height() / 2, most));
        // Settling after each Flickable lets the next one up map the item's moved position.
        settle();
    }
}

bool StudioWindowDriver::click(QQuickItem *item, const QString &what)
{
    if (!item || !m_rootView) {
        QTest::qFail(qPrintable(QStringLiteral("click: \"%1\" is not shown in the Studio window").arg(what)), __FILE__,
                     __LINE__);
        return false;
    }
    settle();
    scrollIntoView(item);
    // The content item's scene coordinates are the widget's own, which both the bounds check and
    // QTest::mouseClick use.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    if (!QRectF(QPointF(0, 0), QSizeF(m_rootView->size())).contains(centre)) {
        QTest::qFail(qPrintable(QStringLiteral("click: the centre of \"%1\" lies outside the view").arg(what)), __FILE__,
                     __LINE__);
        return false;
    }
    // A press and release sent through the widget, so the item's handlers receive it as a user's
    // click.
    QTest::mouseClick(m_rootView, Qt::LeftButton, {}, centre.toPoint());
    settle();
    return true;
}

QStringList StudioWindowDriver::texts(const QQuickItem *item)
{
    QStringList shown;
    if (!item)
        return shown;
    const QList<QQuickItem *> items = itemTree(const_cast<QQuickItem *>(item));
    for (const QQuickItem *each : items) {
        const QVariant text = each->property("text");
        // Items without a text property give an invalid variant; they, non-string texts and empty
        // texts are all left out.
        if (text.metaType() == QMetaType::fromType<QString>() && !text.toString().isEmpty())
            shown << text.toString();
    }
    return shown;
}

QString StudioWindowDriver::saveScreenshot(const QString &folder, const QString &shot)
{
    settle();
    const QString path = folder + QLatin1Char('/') + shot + QStringLiteral(".png");
    // grab draws the widget tree, the QQuickWidget included; without attach the null image fails
    // the test.
    const QImage image = m_window ? m_window->grab().toImage() : QImage();
    if (image.isNull() || !QDir().mkpath(folder) || !image.save(path, "PNG")) {
        QTest::qFail(qPrintable(QStringLiteral("could not save the screenshot %1").arg(path)), __FILE__, __LINE__);
        return {};
    }
    // The absolute path goes to stderr so the test log shows where the file was written.
    std::fprintf(stderr, "screenshot: %s\n", qPrintable(QFileInfo(path).absoluteFilePath()));
    return path;
}

QStringList StudioWindowDriver::viewWarnings() const
{
    QMutexLocker locker(&warningsMutex);
    // A copy is returned under the lock, so threads that log can go on while the caller reads it.
    return recordedWarnings;
}
