/*
 * Loads a QML view into a test window, records warnings logged while it lives, and gives tests
 * ways to find, click, type into, render and inspect its items. Both constructors attach the scene
 * to a process-wide warning hook, then hand a QQmlComponent to create(). create() builds the root
 * and either uses it as the window or parents it into a window of the scene's own. ready() waits
 * for exposure, and settle() forces one frame before clicks, grabs and accessibility probes. The
 * destructor removes the items before the window and fails the test if any warnings were
 * collected.
 */
#include "QuillonQmlScene.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QQmlComponent>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>

namespace {

// Generous limits for a loaded machine; a scene that is fine never waits this long.
constexpr int kExposeLimitMs = 30000;
constexpr int kFrameLimitMs = 30000;

// The machine's fonts lack shaping tables for some scripts of the language list; Qt says
// so on every first use, and it is no fault of the view.
bool toleratedEverywhere(const QString &message)
{
    // The text is trimmed first, so leading whitespace does not stop the match.
    return message.trimmed().startsWith(QLatin1String("OpenType support missing"));
}

} // namespace

// Every warning any thread logs while scenes live goes to each live scene, then on to the
// handler that was installed before the first scene (Qt Test's, which prints it).
struct QuillonQmlScene::WarningLog
{
    // Guards live and each scene's m_warnings, since handle() runs on whichever thread logs.
    static QMutex mutex;
    static QList<QuillonQmlScene *> live;
    static QtMessageHandler previous;

    // Warnings, criticals and fatals are recorded, while debug and info messages pass straight on.
    // Every message, recorded or tolerated, still reaches the previous handler.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if ((type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) && !toleratedEverywhere(message)) {
            QMutexLocker locker(&mutex);
            for (QuillonQmlScene *scene : std::as_const(live))
                scene->m_warnings << message;
        }
        if (previous)
            previous(type, context, message);
    }

    static void attach(QuillonQmlScene *scene)
    {
        QMutexLocker locker(&mutex);
        // Only the first live scene installs the hook, so previous holds the handler from before
        // any scene rather than handle() itself.
        if (live.isEmpty())
            previous = qInstallMessageHandler(handle);
        live << scene;
    }

    static void detach(QuillonQmlScene *scene)
    {
        QMutexLocker locker(&mutex);
        live.removeOne(scene);
        // Only the last scene to go puts the earlier handler back; scenes that still live stay
        // registered.
        if (live.isEmpty()) {
            qInstallMessageHandler(previous);
            previous = nullptr;
        }
    }
};

QMutex QuillonQmlScene::WarningLog::mutex;
QList<QuillonQmlScene *> QuillonQmlScene::WarningLog::live;
QtMessageHandler QuillonQmlScene::WarningLog::previous = nullptr;

QuillonQmlScene::QuillonQmlScene(const QUrl &url, const QVariantMap &properties, QSize size, Fit fit)
{
    WarningLog::attach(this);
    // A backend set from outside is kept; otherwise the software renderer is chosen before the
    // engine and any window are made.
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    m_engine = std::make_unique<QQmlEngine>();
    // Modules found under qrc:/ become importable by their URI.
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(m_engine.get(), url);
    create(component, properties, size, fit);
}

QuillonQmlScene::QuillonQmlScene(const QByteArray &document, const QVariantMap &properties, QSize size, Fit fit)
{
    WarningLog::attach(this);
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(m_engine.get());
    // A qrc: base URL, so that relative imports and files resolve inside the resources.
    component.setData(document, QUrl(QStringLiteral("qrc:/QuillonQmlScene.qml")));
    create(component, properties, size, fit);
}

QuillonQmlScene::~QuillonQmlScene()
{
    if (m_ownWindow) {
        // The items go before the window, and the window renders once without them so the
        // scene graph releases their textures.
        delete m_rootObject;
        m_rootObject = nullptr;
        // An unexposed window draws no frame, so waiting for frameSwapped would only run out the
        // limit.
        if (m_ownWindow->isExposed()) {
            QSignalSpy swapped(m_ownWindow.get(), &QQuickWindow::frameSwapped);
            m_ownWindow->update();
            swapped.wait(kFrameLimitMs);
        }
        m_ownWindow.reset();
    } else {
        delete m_rootObject; // the window root
        m_rootObject = nullptr;
    }
    m_window = nullptr;
    // The engine goes after the objects it created, so none outlives it.
    m_engine.reset();
    // The scene is detached first, so m_warnings no longer changes while it is joined into the
    // failure text.
    WarningLog::detach(this);
    if (!m_warnings.isEmpty()) {
        const QString text = QStringLiteral("the QML scene logged %1 warning(s):\n  ").arg(m_warnings.size())
            + m_warnings.join(QStringLiteral("\n  "));
        // The failure is raised from the destructor, so it counts against whichever test function
        // is running when the scene goes out of scope.
        QTest::qFail(qPrintable(text), __FILE__, __LINE__);
    }
}

QByteArray QuillonQmlScene::kitDocument(const QByteArray &body)
{
    return QByteArrayLiteral("import QtQuick\nimport TaviKit\n") + body;
}

void QuillonQmlScene::create(QQmlComponent &component, const QVariantMap &properties, QSize size, Fit fit)
{
    // A component that loads asynchronously is waited for. The wait's result is ignored because
    // the isReady() check below reports a component that never finished.
    if (component.isLoading())
        (void)QTest::qWaitFor([&] { return !component.isLoading(); }, kExposeLimitMs);
    if (!component.isReady()) {
        m_error = component.isError() ? component.errorString() : QStringLiteral("the view did not load");
        return;
    }
    // Created in steps rather than with createWithInitialProperties(), which in Qt 6.4 drops
    // (and leaks) the object when a required property is missing.
    QObject *object = component.beginCreate(m_engine->rootContext());
    if (!object) {
        m_error = component.errorString();
        if (m_error.isEmpty())
            m_error = QStringLiteral("the view was not created");
        return;
    }
    // The properties are set between beginCreate() and completeCreate(), so they are in place
    // before bindings first evaluate and required properties count as set.
    component.setInitialProperties(object, properties);
    component.completeCreate();
    if (component.isError()) {
        m_error = component.errorString();
        // A failed completion still returned an object, and it is freed here.
        delete object;
        return;
    }
    m_rootObject = object;
    if (auto *window = qobject_cast<QQuickWindow *>(object)) {
        m_window = window;
    } else if (auto *item = qobject_cast<QQuickItem *>(object)) {
        m_ownWindow = std::make_unique<QQuickWindow>();
        m_window = m_ownWindow.get();
        m_window->resize(size);
        // The item is parented into the content item and keeps its own size unless the fit is
        // fillWindow.
        item->setParentItem(m_window->contentItem());
        if (fit == Fit::fillWindow) {
            item->setSize(QSizeF(size));
            // Width and height follow window resizes separately. The item is the connections'
            // context, so they end when the item is deleted.
            QObject::connect(m_window, &QWindow::widthChanged, item, [item](int width) { item->setWidth(width); });
            QObject::connect(m_window, &QWindow::heightChanged, item, [item](int height) { item->setHeight(height); });
        }
    } else {
        m_error = QStringLiteral("the root object %1 is neither an item nor a window")
                      .arg(QString::fromLatin1(object->metaObject()->className()));
        delete object;
        m_rootObject = nullptr;
        return;
    }
    // show() alone does not make the window exposed; ready() waits for that.
    m_window->show();
}

bool QuillonQmlScene::ready()
{
    // A failed create() left one of these null and already set m_error.
    if (!m_rootObject || !m_window)
        return false;
    if (!QTest::qWaitForWindowExposed(m_window, kExposeLimitMs)) {
        m_error = QStringLiteral("the window was not exposed");
        return false;
    }
    return true;
}

QStringList QuillonQmlScene::warnings() const
{
    QMutexLocker locker(&WarningLog::mutex);
    return m_warnings;
}

QQuickItem *QuillonQmlScene::root() const
{
    if (auto *item = qobject_cast<QQuickItem *>(m_rootObject))
        return item;
    return m_window ? m_window->contentItem() : nullptr;
}

QObject *QuillonQmlScene::findObject(const QString &objectName, const QMetaObject *type) const
{
    if (!m_rootObject)
        return nullptr;
    // inherits(type) filters out objects of other types with the same name, such as a Text and a
    // Button both named "ok".
    const auto matches = [&](QObject *object) {
        return object->objectName() == objectName && object->metaObject()->inherits(type);
    };
    // The root itself may carry the name, and findChildren() does not check it.
    if (matches(m_rootObject))
        return m_rootObject;
    // findChildren() searches recursively by name, and the first object of the right type wins.
    const QList<QObject *> named = m_rootObject->findChildren<QObject *>(objectName);
    for (QObject *object : named) {
        if (object->metaObject()->inherits(type))
            return object;
    }
    // Items that are not QObject children of the root: a Repeater's delegates, popups in
    // the window's overlay, and whatever those own.
    QList<QQuickItem *> pending{m_window->contentItem()};
    // Breadth first over visual children (takeFirst, then append), checking each item and its
    // plain QObject children, which include non-visual objects declared inside it.
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (matches(item))
            return item;
        const QList<QObject *> children = item->children();
        for (QObject *child : children) {
            if (matches(child))
                return child;
        }
        pending << item->childItems();
    }
    return nullptr;
}

bool QuillonQmlScene::click(const QString &objectName)
{
    return click(find(objectName), objectName);
}

bool QuillonQmlScene::click(QQuickItem *item, const QString &what)
{
    // With an empty `what`, the item's own objectName labels the messages.
    const QString name = what.isEmpty() && item ? item->objectName() : what;
    if (!item || !m_window) {
        QTest::qFail(qPrintable(QStringLiteral("click: no item \"%1\" in the scene").arg(name)), __FILE__, __LINE__);
        return false;
    }
    // A frame is rendered first, so position and visibility reflect pending bindings and layouts.
    settle();
    if (!item->isVisible() || !item->isEnabled()) {
        QTest::qFail(qPrintable(QStringLiteral("click: \"%1\" is %2").arg(name, item->isVisible() ? QStringLiteral("disabled")
                                                                                                 : QStringLiteral("hidden"))),
                     __FILE__, __LINE__);
        return false;
    }
    // The centre is mapped into window coordinates. For example, a 100×40 item at scene (20, 30)
    // is clicked at (70, 50).
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    // An item scrolled off or lying past the window edge would not receive the click, so the test
    // fails instead.
    if (!QRectF(QPointF(0, 0), QSizeF(m_window->size())).contains(centre)) {
        QTest::qFail(qPrintable(QStringLiteral("click: the centre of \"%1\" lies outside the window").arg(name)),
                     __FILE__, __LINE__);
        return false;
    }
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
    return true;
}

bool QuillonQmlScene::shown(const QString &objectName) const
{
    QQuickItem *item = find(objectName);
    return item && item->isVisible();
}

bool QuillonQmlScene::type(const QString &objectName, const QString &text)
{
    if (!click(objectName))
        return false;
    // Ctrl+A selects what the field holds, so the first typed key replaces it. An empty text needs
    // an explicit Backspace to delete the selection.
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(m_window, Qt::Key_Backspace);
    for (const QChar c : text)
        QTest::keyClick(m_window, c.toLatin1());
    return true;
}

bool QuillonQmlScene::settle()
{
    // Events are processed first even without an exposed window, so queued work runs either way.
    QCoreApplication::processEvents();
    if (!m_window || !m_window->isExposed())
        return false;
    // The spy exists before update(), so the swap that the update causes cannot be missed.
    QSignalSpy swapped(m_window, &QQuickWindow::frameSwapped);
    m_window->update();
    return swapped.wait(kFrameLimitMs);
}

QImage QuillonQmlScene::grab()
{
    if (!m_window)
        return {};
    settle();
    return m_window->grabWindow();
}

QString QuillonQmlScene::screenshotDirectory()
{
    // Only the file name of the application is kept. For example, an app name of
    // build/tests/tst_views gives <build>/screenshots/tst_views.
    return QStringLiteral(QUILLON_BINARY_DIR "/screenshots/")
        + QFileInfo(QString::fromLocal8Bit(QTest::currentAppName())).fileName();
}

QString QuillonQmlScene::saveScreenshot(const QString &shot)
{
    // The first character may not be a dot and '/' is not allowed, so names such as ".." or "a/b"
    // are refused and the file stays inside the folder.
    static const QRegularExpression validName(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]*$"));
    if (!validName.match(shot).hasMatch()) {
        QTest::qFail(qPrintable(QStringLiteral("screenshot name \"%1\" is not a plain file name").arg(shot)), __FILE__, __LINE__);
        return {};
    }
    const QString directory = screenshotDirectory();
    const QString path = directory + QLatin1Char('/') + shot + QStringLiteral(".png");
    const QImage image = grab();
    // The checks run in order: an empty grab, folders that cannot be made, then a failed write.
    // Any of them gives the same message naming the intended path.
    if (image.isNull() || !QDir().mkpath(directory) || !image.save(path, "PNG")) {
        QTest::qFail(qPrintable(QStringLiteral("could not save the screenshot %1").arg(path)), __FILE__, __LINE__);
        return {};
    }
    // The absolute path goes to stderr, so a run's log shows where each image went.
    std::fprintf(stderr, "screenshot: %s\n", qPrintable(QFileInfo(path).absoluteFilePath()));
    return path;
}

namespace {

// Every visible item below `item`, depth first (also those a view has scrolled away).
void collectShown(QQuickItem *item, QList<QQuickItem *> &items)
{
    // A hidden item prunes its whole subtree, since the children of an invisible item are not
    // visible either.
    if (!item || !item->isVisible())
        return;
    items << item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collectShown(child, items);
}

// These are the roles counted as controls a user operates; labels, panes and static text are left
// out.
bool isControlRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PageTab:
    case QAccessible::ComboBox:
    case QAccessible::ButtonMenu:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
        return true;
    default:
        return false;
    }
}

QList<std::pair<QQuickItem *, QAccessibleInterface *>> shownControls(QQuickWindow &window)
{
    if (!QAccessible::isActive())
        QAccessible::setActive(true);
    QList<QQuickItem *> items;
    collectShown(window.contentItem(), items);
    QList<std::pair<QQuickItem *, QAccessibleInterface *>> controls;
    for (QQuickItem *item : std::as_const(items)) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
        // Items without an interface are skipped, and so are items that are visible yet report
        // themselves invisible to accessibility.
        if (face && isControlRole(face->role()) && !face->state().invisible)
            controls.append({item, face});
    }
    return controls;
}

} // namespace

QStringList QuillonQmlScene::unnamedControls()
{
    settle();
    QStringList unnamed;
    for (const auto &[item, face] : shownControls(*m_window)) {
        // Qt Quick withholds the name of a password field (it reads as a password text); what
        // the screen reader says for it is its description.
        const QAccessible::Text said = face->state().passwordEdit ? QAccessible::Description : QAccessible::Name;
        // Text that holds only whitespace counts as unnamed. The role is printed as its numeric
        // enum value.
        if (face->text(said).trimmed().isEmpty()) {
            const QString name = item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                                              : item->objectName();
            unnamed << QStringLiteral("%1 (%2)").arg(name).arg(int(face->role()));
        }
    }
    return unnamed;
}

QQuickItem *QuillonQmlScene::findAccessible(QAccessible::Role role, const QString &name)
{
    settle();
    for (const auto &[item, face] : shownControls(*m_window)) {
        // The name must match exactly, including case and spacing.
        if (face->role() == role && face->text(QAccessible::Name) == name)
            return item;
    }
    return nullptr;
}
