/*
 * Checks the QML scene harness against a view loaded from qrc over a small C++ view model: items
 * are found by objectName, clicked, resized and saved as screenshots. Failure handling is checked
 * by starting this same executable again with --failing-scene and a case name. That child runs
 * FailingScene's single test, which breaks the scene in the named way. The parent then checks the
 * child's exit code and that its output names the failure.
 */
#include "QuillonQmlScene.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTest>

namespace {

// Most scenes load this view. It needs a viewModel property, as the "no view model" case's
// expected message shows.
const QUrl kView(QStringLiteral("qrc:/QuillonHarness/HarnessView.qml"));

// Holds the properties the view binds to. presses counts press() calls from the view, so a test
// can see that a click reached C++.
class HarnessViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString buttonTitle READ buttonTitle CONSTANT)
    Q_PROPERTY(QStringList tabs READ tabs CONSTANT)
    Q_PROPERTY(int selectedTab READ selectedTab NOTIFY selectedTabChanged)
public:
    QString title() const { return m_title; }
    // Emits on every call, even when the title is unchanged, so the bound text is refreshed either
    // way.
    void setTitle(const QString &title)
    {
        m_title = title;
        Q_EMIT titleChanged();
    }
    QString buttonTitle() const { return QStringLiteral("Connect"); }
    QStringList tabs() const { return {QStringLiteral("Circuit"), QStringLiteral("Traffic"), QStringLiteral("Bridges")}; }
    int selectedTab() const { return m_selectedTab; }
    int presses = 0;

    Q_INVOKABLE void press() { ++presses; }
    // The index is stored as given, with no range check. The view reads it back through
    // selectedTab to mark the active tab.
    Q_INVOKABLE void selectTab(int index)
    {
        m_selectedTab = index;
        Q_EMIT selectedTabChanged();
    }

Q_SIGNALS:
    void titleChanged();
    void selectedTabChanged();

private:
    QString m_title = QStringLiteral("Stopped");
    int m_selectedTab = 0;
};

// The pointer is cast to QObject* so the variant holds an object the QML side can use as
// viewModel.
QVariantMap withModel(HarnessViewModel *model)
{
    return {{QStringLiteral("viewModel"), QVariant::fromValue(static_cast<QObject *>(model))}};
}

// The child mode of this executable: one test function whose scene goes wrong in the way
// `g_case` names, so the parent can see that the scene fails the test.
QByteArray g_case;

class FailingScene : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Apart from "clean", each branch is meant to fail through the harness rather than its own
    // checks. For example, "C++ warning" passes every QVERIFY, and only the warning logged while
    // the scene lives fails it. A case name that matches no branch builds no scene and passes.
    void scene()
    {
        HarnessViewModel model;
        if (g_case == "clean") {
            QuillonQmlScene scene(kView, withModel(&model));
            QVERIFY(scene.ready());
        } else if (g_case == "no view model") {
            QuillonQmlScene scene(kView);
            QVERIFY2(scene.ready(), qPrintable(scene.error()));
        } else if (g_case == "console.warn") {
            QuillonQmlScene scene(QuillonQmlScene::kitDocument("Item { Component.onCompleted: console.warn(\"spilt ink\") }"));
            QVERIFY(scene.ready());
        } else if (g_case == "binding error") {
            QuillonQmlScene scene(QuillonQmlScene::kitDocument("Text { text: missingModel.title }"));
            QVERIFY(scene.ready());
            // settle() gives the binding a chance to run, so the ReferenceError is raised while
            // the scene is still alive.
            QVERIFY(scene.settle());
        } else if (g_case == "C++ warning") {
            QuillonQmlScene scene(kView, withModel(&model));
            QVERIFY(scene.ready());
            qWarning("the view model could not read its file");
        } else if (g_case == "hidden item") {
            QuillonQmlScene scene(kView, withModel(&model));
            QVERIFY(scene.ready());
            // The click's result is ignored. The failure has to come from the harness itself.
            scene.click("hiddenButton");
        } else if (g_case == "screenshot outside its folder") {
            QuillonQmlScene scene(kView, withModel(&model));
            QVERIFY(scene.ready());
            QVERIFY(scene.saveScreenshot("../escaped").isEmpty());
        } else if (g_case == "missing item") {
            QuillonQmlScene scene(kView, withModel(&model));
            QVERIFY(scene.ready());
            scene.click("noSuchButton");
        }
    }
};

} // namespace

class tst_QuillonQmlScene : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void viewFromQrcOverItsModel()
    {
        HarnessViewModel model;
        QuillonQmlScene scene(kView, withModel(&model));
        QVERIFY2(scene.ready(), qPrintable(scene.error()));
        QCOMPARE(scene.root()->size(), QSizeF(QuillonQmlScene::defaultSize));
        QCOMPARE(scene.find("titleText")->property("text").toString(), QStringLiteral("Stopped"));

        QVERIFY(scene.click("pressButton"));
        QCOMPARE(model.presses, 1);
        // Repeater delegates are found through the item tree.
        QVERIFY(scene.click("tab2"));
        QCOMPARE(model.selectedTab(), 2);
        QVERIFY(scene.find("tab2")->property("isActive").toBool());
        QVERIFY(!scene.find("tab0")->property("isActive").toBool());

        // Compared at once, without QTRY, because titleChanged updates the binding synchronously.
        model.setTitle(QStringLiteral("Connected"));
        QCOMPARE(scene.find("titleText")->property("text").toString(), QStringLiteral("Connected"));
        scene.window().resize(980, 650);
        // QTRY is used because the root follows the window's new size only after the resize is
        // processed.
        QTRY_COMPARE(scene.root()->width(), 980.0);

        const QString path = scene.saveScreenshot(QStringLiteral("harness-view"));
        QCOMPARE(path, QStringLiteral(QUILLON_BINARY_DIR "/screenshots/tst_QuillonQmlScene/harness-view.png"));
        const QImage shot(path);
        // The image is in device pixels: at a ratio of 2, 980x650 becomes 1960x1300.
        QCOMPARE(shot.size(), QSize(980, 650) * scene.window().devicePixelRatio());
        QVERIFY(scene.warnings().isEmpty());
    }

    void loadErrorIsReported()
    {
        QuillonQmlScene scene(QUrl(QStringLiteral("qrc:/QuillonHarness/NoSuchView.qml")));
        QVERIFY(!scene.ready());
        QVERIFY2(scene.error().contains(QStringLiteral("No such file or directory")), qPrintable(scene.error()));
    }

    void componentKeepsItsOwnSize()
    {
        // With keepItemSize the button keeps its implicit width inside a 320x160 window instead of
        // being stretched to fill it.
        QuillonQmlScene scene(QuillonQmlScene::kitDocument("TaviPrimaryButton { text: \"Go\" }"), {}, QSize(320, 160),
                              QuillonQmlScene::Fit::keepItemSize);
        QVERIFY2(scene.ready(), qPrintable(scene.error()));
        QCOMPARE(scene.root()->width(), scene.root()->implicitWidth());
        QVERIFY(scene.root()->width() < 320);
        QCOMPARE(scene.window().size(), QSize(320, 160));
    }

    void windowRootIsShownAsItIs()
    {
        QuillonQmlScene scene(QByteArray("import QtQuick\nWindow { width: 300; height: 200\n"
                                         "  Rectangle { objectName: \"inside\"; anchors.fill: parent; color: \"red\" } }"));
        QVERIFY2(scene.ready(), qPrintable(scene.error()));
        // When the document's root is a Window, that window is used directly and is not wrapped in
        // another one.
        QCOMPARE(static_cast<QObject *>(&scene.window()), scene.rootObject());
        QCOMPARE(scene.window().size(), QSize(300, 200));
        QCOMPARE(scene.find("inside")->width(), 300.0);
        QCOMPARE(scene.grab().pixelColor(150, 100), QColor(Qt::red));
    }

    // Any warning while a scene lives, and a click that cannot land, fail the test.
    void failuresFailTheTest_data()
    {
        QTest::addColumn<QByteArray>("kind");
        // QTest exits with the number of failed tests. With the child's single test function, that
        // is 0 or 1.
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("clean") << QByteArray("clean") << 0 << QString();
        QTest::newRow("no view model") << QByteArray("no view model") << 1
                                       << QStringLiteral("Required property viewModel was not initialized");
        QTest::newRow("console.warn") << QByteArray("console.warn") << 1 << QStringLiteral("spilt ink");
        QTest::newRow("binding error") << QByteArray("binding error") << 1
                                       << QStringLiteral("ReferenceError: missingModel is not defined");
        QTest::newRow("C++ warning") << QByteArray("C++ warning") << 1
                                     << QStringLiteral("the view model could not read its file");
        QTest::newRow("hidden item") << QByteArray("hidden item") << 1 << QStringLiteral("click: \"hiddenButton\" is hidden");
        QTest::newRow("missing item") << QByteArray("missing item") << 1
                                      << QStringLiteral("click: no item \"noSuchButton\" in the scene");
        QTest::newRow("screenshot outside its folder") << QByteArray("screenshot outside its folder") << 1
                                                       << QStringLiteral("screenshot name \"../escaped\" is not a plain file name");
    }
    void failuresFailTheTest()
    {
        QFETCH(QByteArray, kind);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--failing-scene"), QString::fromUtf8(kind)});
        QVERIFY(child.waitForFinished(120000));
        const QString output = QString::fromUtf8(child.readAll());
        // A crashed child is rejected here, even if its exit code would happen to match.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == exitCode, qPrintable(output));
        if (exitCode != 0) {
            // This is the line QtTest's plain-text output prints for the child's failed test
            // function.
            QVERIFY2(output.contains(QStringLiteral("FAIL!  : FailingScene::scene()")), qPrintable(output));
            QVERIFY2(output.contains(message), qPrintable(output));
        }
    }
};

int main(int argc, char **argv)
{
    // Child mode needs both the flag and a case name, so argc must be above 2.
    if (argc > 2 && qstrcmp(argv[1], "--failing-scene") == 0) {
        g_case = argv[2];
        QGuiApplication app(argc, argv);
        FailingScene test;
        // Only the program name is passed on, so QTest does not read the case name as a test
        // function to run.
        char *childArgs[] = {argv[0]};
        return QTest::qExec(&test, 1, childArgs);
    }
    QGuiApplication app(argc, argv);
    tst_QuillonQmlScene test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_QuillonQmlScene.moc"
