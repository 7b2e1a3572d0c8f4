// The Bridges & Logs tab offscreen over a view model on fakes: the bridge editor (first display,
// Disabled hiding but keeping the lines, Save handing mode and text to the view model, a
// language switch), the tile grid's columns, the executable chips, the preferences (language
// picker, switches, shortcut chips), the daemon console with Copy and the version footer; tor's
// lines and the bridge lines shown as written; screenshots in English and Turkish
// (build/test/screenshots).
#include "ConsoleTestLines.h"
#include "DesignViewsChecks.h"
#include "DesignViewsOutsideText.h"
#include "StudioViewHarness.h"
#include "StudioViewModelProbe.h"

#include "QuillonApp/Controllers/TorStudioWindowController.h"
#include "QuillonApp/Presenters/BridgesCard.h"
#include "QuillonApp/Presenters/DaemonConsole.h"
#include "TaviKit/Design/Badge/TaviVersionLogsViewModel.h"
#include "TaviKit/Design/Language/TaviLanguagePickerModel.h"
#include "TaviKit/Design/TaviColor.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QWheelEvent>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>

Q_IMPORT_QML_PLUGIN(QuillonViewsPlugin)

namespace {

using Executable = StudioDaemonSupervisor::Executable;

const QString kObfs4A = QStringLiteral("obfs4 192.0.2.1:443 2B280B23E1107BB62ABFC40DDCC8824814F80A72 cert=ssH+9rP8dG2NLDN2XuFw63hIO/9MNNinLmxQDpVa+7kTOa9/m+tGWT1SmSYpQ9uTBGa6Hw iat-mode=0");
const QString kObfs4B = QStringLiteral("obfs4 198.51.100.7:9443 3B280B23E1107BB62ABFC40DDCC8824814F80A72 cert=Y6eaV3FAJTkBCB2hCDvDIVrtMpVCfWX8ip1zqxNNmH4PdsVwKx0Lu4KTQyUDUQhkIgU2eQ iat-mode=2");

// Lines as tor writes them while it starts.
QStringList torLines(int count)
{
    const QStringList notices{
        "Tor 0.4.8.13 running on Linux with Libevent 2.1.12-stable, OpenSSL 3.0.15, Zlib 1.2.13, Liblzma 5.4.1, Libzstd 1.5.4 and Glibc 2.36 as libc.",
        "Read configuration file \"/home/user/.local/share/quillon/runtime/torrc\".",
        "Opening Socks listener on 127.0.0.1:9150",
        "Opened Socks listener connection (ready) on 127.0.0.1:9150",
        "Opening Control listener on 127.0.0.1:9151",
        "Bootstrapped 10% (conn_done): Connected to a relay",
        "Bootstrapped 50% (loading_descriptors): Loading relay descriptors",
        "Bootstrapped 90% (ap_handshake_done): Handshake finished with a relay to build circuits",
        "Bootstrapped 100% (done): Done",
    };
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("Dec 13 01:%1:%2.000 [notice] ").arg(10 + i / 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'))
                     + notices[i % notices.size()];
    return lines;
}

// The colours of a dark desktop, as a dark theme hands them to applications.
QPalette darkDesktopPalette()
{
    QPalette palette;
    const QColor window(0x2b, 0x2b, 0x2b), base(0x1e, 0x1e, 0x1e), text(0xee, 0xee, 0xee);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::AlternateBase, QPalette::ToolTipBase})
        palette.setColor(role, window);
    palette.setColor(QPalette::Base, base);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText,
                                     QPalette::BrightText, QPalette::HighlightedText})
        palette.setColor(role, text);
    palette.setColor(QPalette::Light, QColor(0x45, 0x45, 0x45));
    palette.setColor(QPalette::Midlight, QColor(0x3a, 0x3a, 0x3a));
    palette.setColor(QPalette::Mid, QColor(0x24, 0x24, 0x24));
    palette.setColor(QPalette::Dark, QColor(0x14, 0x14, 0x14));
    palette.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    return palette;
}

// The colour at the middle of `item`'s left edge, `inset` points in.
QColor leftEdgeColour(const QImage &image, const QQuickItem *item, qreal inset = 3)
{
    const QPointF at = item->mapToScene(QPointF(inset, item->height() / 2));
    return image.pixelColor(at.toPoint());
}

} // namespace

class tst_BridgesLogsView : public QObject
{
    Q_OBJECT

    StudioViewHarness m_view;
    DesignViewsOutsideText m_outside;
    ulong m_wheelTime = 1000;

    TorStudioViewModel &vm() { return m_view.vm(); }
    QuillonQmlScene &scene() { return m_view.scene(); }
    bool open(QSize size = QuillonQmlScene::defaultSize) { return m_view.openTab(QStringLiteral("BridgesAndLogsView"), size); }
    QString text(const QString &objectName) { return m_view.text(objectName); }
    // The whole Studio content on this tab, as a user sees it.
    bool openStudio(QSize size)
    {
        vm().setSelectedTab(TorStudioTab::bridgesLogs);
        return m_view.openStudio(size);
    }
    bool selected(const QString &mode) { return scene().find("bridgeTile_" + mode)->property("selected").toBool(); }
    QString selectedTiles()
    {
        QStringList modes;
        for (const char *mode : {"disabled", "obfs4", "snowflake", "custom"}) {
            if (selected(QString::fromLatin1(mode)))
                modes << QString::fromLatin1(mode);
        }
        return modes.join(',');
    }
    bool editorShown() { return scene().find("bridgeLinesBox")->isVisible(); }
    QString toast() { return vm().toastMessage().value_or(QString()); }

    // The Flickable of a ScrollView, or the item itself.
    static QQuickItem *flickableOf(QQuickItem *view)
    {
        QQuickItem *content = view ? view->property("contentItem").value<QQuickItem *>() : nullptr;
        return content && content->inherits("QQuickFlickable") ? content : view;
    }
    static qreal contentY(QQuickItem *flickable) { return flickable->property("contentY").toReal(); }
    // Scrolls the tab so that `item` stands 120 points below the view's top edge (as far as
    // the tab scrolls).
    void scrollTabTo(QQuickItem *item)
    {
        QQuickItem *page = flickableOf(scene().find("bridgesLogsScroll"));
        QVERIFY(QMetaObject::invokeMethod(page, "cancelFlick"));
        QQuickItem *content = page->property("contentItem").value<QQuickItem *>();
        const qreal top = item->mapToItem(content, QPointF(0, 0)).y() - 120;
        const qreal end = page->property("contentHeight").toReal() - page->height();
        page->setProperty("contentY", std::clamp(top, 0.0, std::max(0.0, end)));
        QVERIFY(scene().settle());
    }
    // One turn of a mouse wheel over `item` (its middle, at most 60 points below its top):
    // negative `dy` scrolls down.
    void turnWheel(QQuickItem *item, int dy)
    {
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, std::min(item->height() / 2, 60.0)));
        QVERIFY2(QRectF(0, 0, scene().window().width(), scene().window().height()).contains(at),
                 qPrintable(item->objectName()));
        QWheelEvent event(at, scene().window().mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // Turns a second apart, as a hand makes them (a view drops a turn stamped with the
        // time of the one before).
        m_wheelTime += 1000;
        event.setTimestamp(m_wheelTime);
        QGuiApplication::sendEvent(&scene().window(), &event);
    }

private Q_SLOTS:
    void init()
    {
        m_view.makeViewModel([](StudioViewModelFixture &fixture) {
            fixture.supervisor.setExecutable(Executable::snowflake, QStringLiteral("/usr/bin/snowflake-client"));
            TorSettings saved;
            saved.bridgeMode = TorBridgeMode::obfs4;
            saved.customBridgeLines = {kObfs4A, kObfs4B};
            fixture.saveSettings(saved);
        });
        QVERIFY(open());
    }

    void cleanup()
    {
        m_view.reset();
        TaviLanguage::setCurrent(TaviLanguage::en);
    }

    // MARK: Bridges

    void editorStartsFromTheSavedBridges()
    {
        QCOMPARE(selectedTiles(), QStringLiteral("obfs4"));
        QVERIFY(editorShown());
        QCOMPARE(text("bridgeLinesEditor"), kObfs4A + '\n' + kObfs4B);
        QVERIFY(scene().find("bridgeTile_obfs4")->findChild<QQuickItem *>("tileCheck")->isVisible());
        // The chips follow the view model's executables, never showing a path.
        QCOMPARE(scene().find("binaryChip_0")->property("statusText").toString(), QStringLiteral("Ready"));
        QCOMPARE(scene().find("binaryChip_1")->property("statusText").toString(), QStringLiteral("Not found"));
        QCOMPARE(scene().find("binaryChip_2")->property("statusText").toString(), QStringLiteral("Ready"));
    }

    void disabledHidesTheEditorButKeepsItsText()
    {
        QVERIFY(scene().click("bridgeTile_disabled"));
        QCOMPARE(selectedTiles(), QStringLiteral("disabled"));
        QVERIFY(!editorShown());
        QVERIFY(scene().find("bridgeSaveButton")->isVisible());
        QVERIFY(scene().find("bridgeSaveButton")->isEnabled());
        // Nothing is applied before Save.
        QCOMPARE(vm().settings().bridgeMode, TorBridgeMode(TorBridgeMode::obfs4));
        QVERIFY(scene().click("bridgeTile_snowflake"));
        QVERIFY(editorShown());
        QCOMPARE(text("bridgeLinesEditor"), kObfs4A + '\n' + kObfs4B);
    }

    void saveHandsModeAndTextOver_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("savedMode"); // the mode stored afterwards
        QTest::addColumn<QStringList>("savedLines");
        QTest::addColumn<bool>("error");
        const QString custom = QStringLiteral("  Bridge 192.0.2.9:443   4C331FA9B3D1D6D8FB0D8FBBF0C259C360D97E6A ");
        QTest::newRow("custom, rewritten when stored")
            << "custom" << custom << "custom"
            << QStringList{"192.0.2.9:443 4C331FA9B3D1D6D8FB0D8FBBF0C259C360D97E6A"} << false;
        QTest::newRow("obfs4 with no line") << "obfs4" << "  \n " << "obfs4" << QStringList{kObfs4A, kObfs4B} << true;
        QTest::newRow("disabled with a bad hidden line")
            << "disabled" << "obfs4 192.0.2.1:443\nUseBridges 0" << "disabled" << QStringList{kObfs4A, kObfs4B} << false;
    }
    void saveHandsModeAndTextOver()
    {
        QFETCH(QString, mode);
        QFETCH(QString, typed);
        QFETCH(QString, savedMode);
        QFETCH(QStringList, savedLines);
        QFETCH(bool, error);
        scene().find("bridgeLinesEditor")->setProperty("text", typed);
        QVERIFY(scene().click("bridgeTile_" + mode));
        QVERIFY(scene().click("bridgeSaveButton"));
        QCOMPARE(vm().toastIsError(), error);
        QCOMPARE(vm().settings().bridgeMode.rawValue(), savedMode);
        QCOMPARE(vm().settings().customBridgeLines, savedLines);
        QCOMPARE(m_view.fixture().settingsStore.load(), vm().settings());
        // The editor keeps the text as typed and the choice.
        QCOMPARE(text("bridgeLinesEditor"), typed);
        QCOMPARE(selectedTiles(), mode);
    }

    void tileColumns_data()
    {
        QTest::addColumn<int>("gridWidth");
        QTest::addColumn<int>("columns");
        QTest::newRow("407: one") << 407 << 1;
        QTest::newRow("408: two") << 408 << 2;
        QTest::newRow("824: four") << 824 << 4;
    }
    void tileColumns()
    {
        QFETCH(int, gridWidth);
        QFETCH(int, columns);
        // The window width that gives the grid `gridWidth`.
        const int margin = scene().window().width() - qRound(scene().find("bridgeTileGrid")->width());
        QVERIFY(open(QSize(gridWidth + margin, 760)));
        QQuickItem *grid = scene().find("bridgeTileGrid");
        QCOMPARE(qRound(grid->width()), gridWidth);
        QCOMPARE(grid->property("columnCount").toInt(), columns);
        QSet<int> xs;
        for (const char *mode : {"disabled", "obfs4", "snowflake", "custom"}) {
            QQuickItem *tile = scene().find("bridgeTile_" + QString::fromLatin1(mode));
            xs << qRound(tile->x());
            QVERIFY(tile->width() >= std::min(200, gridWidth));
        }
        QCOMPARE(xs.size(), columns);
    }

    // Space on a mode tile reached by Tab chooses its mode, and the tile keeps the focus with its
    // ring: the next Tab goes to the control after it, as it would have before.
    void spaceOnATileKeepsTheFocus_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("language");
        QTest::newRow("disabled, en") << "disabled" << "en";
        QTest::newRow("snowflake, tr") << "snowflake" << "tr";
        QTest::newRow("custom, en") << "custom" << "en";
    }
    void spaceOnATileKeepsTheFocus()
    {
        QFETCH(QString, mode);
        QFETCH(QString, language);
        using namespace DesignViewsChecks;
        vm().setLanguage(*TaviLanguage::fromRaw(language));
        QVERIFY(openStudio(QSize(980, 650)));
        const TabRound round = tabRound(scene());
        QPointer<QQuickItem> tile = scene().find("bridgeTile_" + mode);
        const qsizetype at = round.stops.indexOf(tile.data());
        QVERIFY(at >= 0 && at + 1 < round.stops.size());
        QPointer<QQuickItem> next = round.stops.at(at + 1);

        focusStart(scene());
        for (qsizetype i = 0; i <= at; ++i)
            tab(scene());
        QCOMPARE(scene().window().activeFocusItem(), tile.data());
        QTest::keyClick(&scene().window(), Qt::Key_Space);
        QVERIFY(scene().settle());
        QCOMPARE(selectedTiles(), mode);
        QVERIFY(tile);
        QCOMPARE(scene().window().activeFocusItem(), tile.data());
        QCOMPARE(focusRingProblem(tile), QString());
        QCOMPARE(focusRingSightProblem(tile), QString());
        QVERIFY(scene().saveScreenshot(QStringLiteral("tile-chosen-by-space-%1-%2").arg(mode, language)).size());
        QVERIFY(next);
        QCOMPARE(tab(scene()), next.data());
    }

    void languageSwitchKeepsTheEditor()
    {
        QVERIFY(scene().click("bridgeTile_custom"));
        scene().find("bridgeLinesEditor")->setProperty("text", QStringLiteral("192.0.2.9:443"));
        vm().setLanguage(TaviLanguage::tr);
        QCOMPARE(selectedTiles(), QStringLiteral("custom"));
        QCOMPARE(text("bridgeLinesEditor"), QStringLiteral("192.0.2.9:443"));
        QCOMPARE(scene().find("bridgeTile_custom")->property("tile").value<BridgesCardModeTile>().title,
                 QStringLiteral("Özel Köprüler"));
        QCOMPARE(scene().find("bridgeSaveButton")->property("title").toString(), QStringLiteral("Köprü Ayarını Kaydet"));
        QCOMPARE(scene().find("binaryChip_1")->property("statusText").toString(), QStringLiteral("Yok"));
        QCOMPARE(text("consolePlaceholder"), QStringLiteral("Bağlanıldığında Tor servis bildirimleri burada canlı akacaktır."));
    }

    // MARK: Preferences

    void languagePicker_data()
    {
        QTest::addColumn<bool>("system");
        QTest::newRow("Turkish") << false;
        QTest::newRow("system language") << true;
    }
    void languagePicker()
    {
        QFETCH(bool, system);
        auto *picker = scene().find("languagePicker");
        QVERIFY(picker);
        auto *model = picker->property("model").value<TaviLanguagePickerModel *>();
        QVERIFY(model);
        if (system) {
            model->chooseSystem();
            QCOMPARE(TaviLanguage::storedPreferenceCode(), TaviLanguage::systemPreferenceCode);
            QCOMPARE(vm().language(), TaviLanguage::systemResolved());
        } else {
            model->chooseLanguage(QStringLiteral("tr"));
            QCOMPARE(vm().language(), TaviLanguage(TaviLanguage::tr));
            QCOMPARE(TaviLanguage::storedPreferenceCode(), QStringLiteral("tr"));
            QCOMPARE(scene().find("preferencesTitle")->property("text").toString(),
                     QStringLiteral("Uygulama Tercihleri ve Kısayollar"));
        }
        QCOMPARE(picker->property("language").toString(), vm().languageCode());
    }

    // The language picker by keyboard, over a light and a dark desktop: Tab reaches the box and
    // rings it, an arrow opens the list without choosing, more arrows light the row they reach
    // (over the divider), the list keeps the kit's dark glass with a divider one can see, Escape
    // closes it and Return chooses the lit row.
    void languagePickerByKeyboard_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("darkDesktop");
        for (const char *language : {"en", "tr"}) {
            for (bool dark : {false, true})
                QTest::addRow("%s, %s desktop", language, dark ? "dark" : "light") << QString::fromLatin1(language) << dark;
        }
    }
    void languagePickerByKeyboard()
    {
        QFETCH(QString, language);
        QFETCH(bool, darkDesktop);
        using namespace DesignViewsChecks;
        const QPalette desktop = QGuiApplication::palette();
        const auto restorePalette = qScopeGuard([desktop] { QGuiApplication::setPalette(desktop); });
        if (darkDesktop)
            QGuiApplication::setPalette(darkDesktopPalette());
        vm().setLanguage(*TaviLanguage::fromRaw(language));
        QVERIFY(openStudio(QSize(980, 650)));

        QQuickItem *box = scene().find("languagePickerBox");
        QVERIFY(box);
        focusStart(scene());
        for (int i = 0; i < 80 && scene().window().activeFocusItem() != box; ++i)
            tab(scene());
        QCOMPARE(scene().window().activeFocusItem(), box);
        QCOMPARE(focusRingProblem(box), QString());
        QCOMPARE(focusRingSightProblem(box), QString());

        const QString before = vm().languageCode();
        const int current = box->property("currentIndex").toInt();
        QTest::keyClick(&scene().window(), Qt::Key_Down);
        QQuickItem *list = scene().find("languagePickerList");
        QVERIFY(list);
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible() && scene().find("languagePickerRow_" + QString::number(current)), 60000);
        QCOMPARE(box->property("highlightedIndex").toInt(), current);
        QCOMPARE(vm().languageCode(), before);
        // Each press a row further, over the divider (row 1), and no further than the last row.
        const int last = box->property("count").toInt() - 1;
        int expected = current;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(&scene().window(), Qt::Key_Down);
            expected = std::min(last, expected + 1 == 1 ? 2 : expected + 1);
        }
        QCOMPARE(box->property("highlightedIndex").toInt(), expected);
        QCOMPARE(vm().languageCode(), before);
        QVERIFY(scene().settle());

        // The lit row stands out from the others and from the list's ground, in the kit's colours
        // whatever the desktop's.
        const QImage image = scene().grab();
        const QColor ground = leftEdgeColour(image, scene().find("languagePickerListBackground"), 2);
        QQuickItem *lit = scene().find("languagePickerRow_" + QString::number(expected));
        QQuickItem *other = scene().find("languagePickerRow_" + QString::number(expected - 1));
        QVERIFY(lit && other);
        QVERIFY(lit->property("highlighted").toBool());
        QVERIFY(within(lit, list));
        QVERIFY2(TaviColor::contrastRatio(leftEdgeColour(image, lit), leftEdgeColour(image, other)) >= 1.4,
                 qPrintable(leftEdgeColour(image, lit).name() + " on " + leftEdgeColour(image, other).name()));
        QCOMPARE(ground.name(), scene().find("languagePicker")->property("listColor").value<QColor>().name());
        QVERIFY(scene().saveScreenshot(QStringLiteral("language-picker-open-%1-%2")
                                           .arg(darkDesktop ? "dark" : "light", language))
                    .size());
        // Up to the system entry, over the divider, which shows on the list.
        for (int i = 0; i < last && box->property("highlightedIndex").toInt() > 0; ++i) {
            QTest::keyClick(&scene().window(), Qt::Key_Up);
            QVERIFY(box->property("highlightedIndex").toInt() != 1);
        }
        QCOMPARE(box->property("highlightedIndex").toInt(), 0);
        QCOMPARE(vm().languageCode(), before);
        QVERIFY(scene().settle());
        QQuickItem *dividerRow = scene().find("languagePickerRow_1");
        QVERIFY(dividerRow && within(dividerRow, list));
        QQuickItem *divider = dividerRow->findChild<QQuickItem *>("languagePickerDivider");
        QVERIFY(divider && divider->isVisible());
        QVERIFY(standsOut(scene().grab(), divider, ground, 1.8));

        QTest::keyClick(&scene().window(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!list->isVisible(), 60000);
        QCOMPARE(vm().languageCode(), before);
        // Open again: Return chooses the lit row.
        QTest::keyClick(&scene().window(), Qt::Key_Up);
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 60000);
        QTest::keyClick(&scene().window(), Qt::Key_Down);
        const int chosen = box->property("highlightedIndex").toInt();
        auto *model = scene().find("languagePicker")->property("model").value<TaviLanguagePickerModel *>();
        QVERIFY(model);
        QTest::keyClick(&scene().window(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!list->isVisible(), 60000);
        const std::optional<TaviLanguage> wanted = model->languageAt(chosen);
        QCOMPARE(vm().language(), wanted.value_or(TaviLanguage::systemResolved()));
    }

    void preferenceSwitches()
    {
        QList<bool> dockCalls;
        vm().setOnHideDockIconChanged([&dockCalls](bool hidden) { dockCalls << hidden; });
        QVERIFY(!scene().find("hideDockIconSwitch")->property("checked").toBool());
        QVERIFY(scene().click("hideDockIconSwitch"));
        QVERIFY(scene().find("hideDockIconSwitch")->property("checked").toBool());
        QCOMPARE(dockCalls, QList<bool>{true});
        QVERIFY(m_view.fixture().settingsStore.load().hideDockIcon);
        QVERIFY(scene().click("startInMenuBarOnlySwitch"));
        QVERIFY(m_view.fixture().settingsStore.load().startInMenuBarOnly);
        // Both keep following the settings.
        StudioViewModelProbe::setSettings(vm(), TorSettings());
        QVERIFY(!scene().find("hideDockIconSwitch")->property("checked").toBool());
        QVERIFY(!scene().find("startInMenuBarOnlySwitch")->property("checked").toBool());
        vm().setOnHideDockIconChanged({});
    }

    void shortcutChips()
    {
        QStringList chips;
        for (int i = 0; i < 3; ++i) {
            QQuickItem *chip = scene().find(QStringLiteral("shortcutChip_%1").arg(i));
            chips << chip->property("keys").toString() + ' ' + chip->property("label").toString();
        }
        QCOMPARE(chips, QStringList({"Ctrl+Alt+O Global Toggle Tor", "Ctrl+Shift+N New Identity",
                                     "quillon://newnym URL Automation"}));
    }

    // MARK: Console and footer

    void console_data()
    {
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<QString>("firstRow"); // empty: no box
        QTest::newRow("empty") << 0 << QString();
        QTest::newRow("one line") << 1 << "line 1";
        QTest::newRow("200 lines") << 200 << "line 161";
    }
    void console()
    {
        QFETCH(int, lineCount);
        QFETCH(QString, firstRow);
        const QStringList lines = numberedLines(lineCount);
        StudioViewModelProbe::setLiveDaemonLogs(vm(), lines);
        QVERIFY(scene().settle());
        QCOMPARE(scene().find("consolePlaceholder")->isVisible(), lineCount == 0);
        QCOMPARE(scene().find("consoleBox")->isVisible(), lineCount > 0);
        QCOMPARE(scene().find("consoleCopyButton")->isEnabled(), lineCount > 0);
        if (lineCount == 0)
            return;
        const int shown = std::min(lineCount, 40);
        QCOMPARE(text("consoleRow_0"), firstRow);
        QCOMPARE(text(QStringLiteral("consoleRow_%1").arg(shown - 1)), lines.last());
        QVERIFY(!scene().find<QObject>(QStringLiteral("consoleRow_%1").arg(shown)));

        QVERIFY(scene().click("consoleCopyButton"));
        QCOMPARE(m_view.fixture().clipboard.texts, QStringList{lines.join('\n')});
        QCOMPARE(toast(), QStringLiteral("Copied Tor console output to clipboard."));
    }

    // What tor writes and the bridge lines (saved, pasted) are shown as written, also when they look
    // like markup: nothing of it is drawn as markup, and no image it names is fetched.
    void outsideTextShownAsWritten_data()
    {
        QTest::addColumn<QString>("shownBy");
        QTest::newRow("tor-line") << "consoleRow_1";
        QTest::newRow("bridge-line") << "bridgeLinesEditor";
    }
    void outsideTextShownAsWritten()
    {
        QFETCH(QString, shownBy);
        QVERIFY(m_outside.listening());
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QString written = m_outside.markup(tag);
        if (shownBy == QLatin1String("bridgeLinesEditor"))
            scene().find(shownBy)->setProperty("text", kObfs4A + QLatin1Char('\n') + written);
        else
            StudioViewModelProbe::setLiveDaemonLogs(vm(), {torLines(1).first(), QStringLiteral("Dec 13 01:10:01.000 [warn] ") + written});
        QVERIFY(scene().settle());
        QTRY_VERIFY(DesignViewsOutsideText::shows(scene(), written, shownBy));
        QCOMPARE(m_outside.fetched(scene()).join(u' '), QString());
        QCOMPARE(DesignViewsOutsideText::problem(scene(), written, shownBy), QString());
        QVERIFY(scene().saveScreenshot(QStringLiteral("bridges-outside-text-") + tag).size());
    }

    // A new line moves the window by one; the box stays where the user scrolled it.
    void consoleDoesNotFollowNewLines()
    {
        StudioViewModelProbe::setLiveDaemonLogs(vm(), numberedLines(60));
        QVERIFY(scene().settle());
        QQuickItem *scroll = scene().find("consoleScroll");
        QObject *flickable = scroll->property("contentItem").value<QObject *>();
        QVERIFY(flickable);
        QCOMPARE(flickable->property("contentY").toReal(), 0.0);
        flickable->setProperty("contentY", 30.0);
        StudioViewModelProbe::setLiveDaemonLogs(vm(), numberedLines(61));
        QVERIFY(scene().settle());
        QCOMPARE(text("consoleRow_0"), QStringLiteral("line 22"));
        QCOMPARE(flickable->property("contentY").toReal(), 30.0);
    }

    void footerShowsTheApplicationsVersionAndLog()
    {
        auto *footer = scene().find("versionAndLogsView");
        QVERIFY(footer);
        auto *model = footer->property("model").value<TaviVersionLogsViewModel *>();
        QVERIFY(model);
        QVERIFY(!model->hasClose());
        QCOMPARE(model->appName(), QStringLiteral("Quillon"));
        // The application's version (the fallbacks are the presenter's own test).
        QCOMPARE(model->versionChipValue(), "v" + DaemonConsole::footerVersion().shortVersion);
        QCOMPARE(model->buildChipValue(), "#" + DaemonConsole::footerVersion().buildNumber);
        QCOMPARE(&model->logger(), &vm().logger());
        // Embedded: the tab scrolls it, at its whole height.
        QVERIFY(scene().find("versionFooter")->height() > 200);
        vm().setLanguage(TaviLanguage::tr);
        model = footer->property("model").value<TaviVersionLogsViewModel *>();
        QCOMPARE(model->languageCode(), QStringLiteral("tr"));
    }

    // The wheel over an inner view goes to that view while it can follow the turn, and on to
    // the tab when it cannot: the console at either end, and the embedded version-and-logs
    // cards, which show their whole height.
    void wheelPassesFromInnerViewsToTheTab()
    {
        // A runtime log long enough that the tab scrolls past the console both ways.
        for (int i = 1; i <= 40; ++i)
            vm().logger().info(QStringLiteral("entry %1").arg(i), QStringLiteral("lifecycle"));
        StudioViewModelProbe::setLiveDaemonLogs(vm(), torLines(60));
        QVERIFY(open());
        QQuickItem *page = flickableOf(scene().find("bridgesLogsScroll"));
        QQuickItem *consoleView = scene().find("consoleScroll");
        QQuickItem *console = flickableOf(consoleView);

        // The console can move down: it scrolls, the tab stays.
        scrollTabTo(scene().find("consoleBox"));
        const qreal pageAtConsole = contentY(page);
        QVERIFY(pageAtConsole > 0 && !page->property("atYEnd").toBool());
        turnWheel(consoleView, -120);
        QTRY_VERIFY_WITH_TIMEOUT(contentY(console) > 0, 60000);
        QVERIFY(scene().settle());
        QCOMPARE(contentY(page), pageAtConsole);

        // At either end the console passes the turn on to the tab.
        QVERIFY(QMetaObject::invokeMethod(console, "cancelFlick"));
        console->setProperty("contentY", console->property("contentHeight").toReal() - console->height());
        QTRY_VERIFY_WITH_TIMEOUT(console->property("atYEnd").toBool(), 60000);
        const qreal consoleAtEnd = contentY(console);
        turnWheel(consoleView, -120);
        QTRY_VERIFY_WITH_TIMEOUT(contentY(page) > pageAtConsole, 60000);
        QCOMPARE(contentY(console), consoleAtEnd);
        scrollTabTo(scene().find("consoleBox"));
        QVERIFY(QMetaObject::invokeMethod(console, "cancelFlick"));
        console->setProperty("contentY", 0.0);
        turnWheel(consoleView, 120);
        QTRY_VERIFY_WITH_TIMEOUT(contentY(page) < pageAtConsole, 60000);
        QCOMPARE(contentY(console), 0.0);

        // The version-and-logs cards show their whole height: the tab scrolls, both ways.
        for (const char *card : {"releaseHistoryCard", "runtimeLogsCard"}) {
            for (int dy : {-120, 120}) {
                QQuickItem *item = scene().find(QString::fromLatin1(card));
                QVERIFY(item);
                scrollTabTo(item);
                const qreal before = contentY(page);
                turnWheel(item, dy);
                QTRY_VERIFY_WITH_TIMEOUT(dy < 0 ? contentY(page) > before : contentY(page) < before, 60000);
            }
        }
        QCOMPARE(contentY(flickableOf(scene().find("versionLogsScroll"))), 0.0);
    }

    // MARK: Screenshots

    void screenshots_data() { StudioViewHarness::addLanguageRows(); }
    void screenshots()
    {
        QFETCH(QString, language);
        vm().setLanguage(*TaviLanguage::fromRaw(language));
        StudioViewModelProbe::setLiveDaemonLogs(vm(), torLines(56));
        vm().logger().info(QStringLiteral("Quillon launched"), QStringLiteral("lifecycle"));
        QVERIFY(openStudio(QSize(1140, 1200)));
        QVERIFY(scene().saveScreenshot("bridges-obfs4-console-" + language).size());
        // Every control is named for screen readers.
        QCOMPARE(scene().unnamedControls(), QStringList());
        // The smallest Studio window.
        QVERIFY(openStudio(TorStudioWindowController::minimumSize));
        QVERIFY(scene().saveScreenshot("minimum-window-" + language).size());
    }
};

QTEST_MAIN(tst_BridgesLogsView)

#include "tst_BridgesLogsView.moc"
