#pragma once

#include <QAccessible>
#include <QByteArray>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <memory>

// One QML view, offscreen, for a test: loads a view from its qrc: URL (or a QML document
// given as text) with its required properties (the root view model), shows it in a window
// of its own on the software renderer, finds items by objectName, clicks them, and saves
// screenshots under <build>/screenshots/<test>/<shot>.png.
//
// Any warning while the scene lives, from QML (binding errors, TypeErrors, console.warn)
// or from Qt (the scene graph, images, fonts), fails the current test when the scene goes;
// warnings() lists them earlier. The TaviKit QML module is always importable
// (`import TaviKit`); a test of another module links and imports that module's plugin.
//
//   QuillonQmlScene scene(QUrl("qrc:/QuillonViews/StudioRootView.qml"), {{"viewModel", QVariant::fromValue(&model)}});
//   QVERIFY2(scene.ready(), qPrintable(scene.error()));
//   QVERIFY(scene.click("connectButton"));
//   scene.saveScreenshot("connected-en");
class QuillonQmlScene
{
public:
    // An item root fills the window (a view) or keeps its own size (a component).
    enum class Fit { fillWindow, keepItemSize };
    static constexpr QSize defaultSize{1140, 760};

    // The view at `url` (qrc:/<module URI>/<file>.qml), created with `properties` set before
    // its bindings first run, so required properties are satisfied. A root that is itself
    // a window (Window, ApplicationWindow) is shown as it is and keeps its own size.
    explicit QuillonQmlScene(const QUrl &url, const QVariantMap &properties = {}, QSize size = defaultSize,
                             Fit fit = Fit::fillWindow);
    // A whole QML document given as text (imports included), e.g. kitDocument("TaviPrimaryButton {}").
    explicit QuillonQmlScene(const QByteArray &document, const QVariantMap &properties = {},
                             QSize size = defaultSize, Fit fit = Fit::fillWindow);
    ~QuillonQmlScene();

    QuillonQmlScene(const QuillonQmlScene &) = delete;
    QuillonQmlScene &operator=(const QuillonQmlScene &) = delete;

    // "import QtQuick\nimport TaviKit\n" followed by `body`.
    static QByteArray kitDocument(const QByteArray &body);

    // True once the view was created and its window is exposed; otherwise error() says why.
    bool ready();
    QString error() const { return m_error; }
    // Warnings recorded so far; each one fails the test when the scene is destroyed.
    QStringList warnings() const;

    QQmlEngine &engine() { return *m_engine; }
    QQuickWindow &window() { return *m_window; }
    // The root object as created; root() is the root item (a window root's content item).
    QObject *rootObject() const { return m_rootObject; }
    QQuickItem *root() const;

    // The first object named `objectName` below the root: QObject children first, then the
    // window's item tree (a Repeater's or Loader's items, popups in the overlay).
    QQuickItem *find(const QString &objectName) const { return find<QQuickItem>(objectName); }
    template<typename T>
    T *find(const QString &objectName) const
    {
        return qobject_cast<T *>(findObject(objectName, &T::staticMetaObject));
    }

    // Clicks the centre of the named item (or `item`) with the left button. Fails the
    // current test and returns false when the item is missing, hidden or outside the window.
    bool click(const QString &objectName);
    bool click(QQuickItem *item, const QString &what = {});
    // Whether the named item exists and is visible.
    bool shown(const QString &objectName) const;
    // Clicks the named text field, selects what it holds and types `text` (Latin-1) over it; an
    // empty text clears the field. False, with the test failed, when the field cannot be clicked.
    bool type(const QString &objectName, const QString &text);

    // Lets pending events, polish (layouts) and one render pass run, so bindings, layouts
    // and images show the current state. False when no frame came within a generous limit.
    bool settle();
    // The window as rendered now, after settle().
    QImage grab();
    // Saves grab() as <QUILLON_BINARY_DIR>/screenshots/<test executable>/<shot>.png
    // (folders created) and returns the path; fails the current test and returns an empty
    // string when the image cannot be written. `shot` may contain letters, digits, '-', '_' and '.'.
    QString saveScreenshot(const QString &shot);
    // The folder saveScreenshot() writes into.
    static QString screenshotDirectory();

    // The controls shown (visible, enabled or not, also when scrolled away) that a screen reader
    // could not name: a button, switch, check box, tab, combo box or editable text field whose
    // accessible name is empty (a password field, whose name Qt Quick withholds: whose
    // description is empty), each as "<objectName or type> (<role>)". Accessibility is switched
    // on for the process at the first call.
    QStringList unnamedControls();
    // The first control on screen whose accessible role is `role` and name is `name`.
    QQuickItem *findAccessible(QAccessible::Role role, const QString &name);

private:
    void create(QQmlComponent &component, const QVariantMap &properties, QSize size, Fit fit);
    QObject *findObject(const QString &objectName, const QMetaObject *type) const;
    void recordWarning(const QString &message);

    struct WarningLog;
    friend struct WarningLog;

    std::unique_ptr<QQmlEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    std::unique_ptr<QQuickWindow> m_ownWindow; // the scene's window when the root is an item
    QObject *m_rootObject = nullptr;
    QString m_error;
    QStringList m_warnings;
};
