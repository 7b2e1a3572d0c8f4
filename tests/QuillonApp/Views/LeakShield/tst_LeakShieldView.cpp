// The Leak Shield tab offscreen over a view model on fakes: the ports form (first display, save
// through the view model, unparsable or rejected ports, a failing write), the switches (each
// shows the view model's value, calls its action and springs back when refused), the Verify
// button, the verdict rows with Copy IP (the check service's answer shown as written), the curl
// recipe's Copy, the subtitles' ports and the reconnect note; screenshots in English and Turkish
// (build/test/screenshots).
#include "DesignViewsChecks.h"
#include "DesignViewsOutsideText.h"
#include "StudioViewHarness.h"
#include "StudioViewModelProbe.h"

#include "QuillonApp/Controllers/TorStudioWindowController.h"
#include "QuillonApp/Presenters/StudioPorts.h"
#include "QuillonCore/Services/TorExitIPVerifier.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>

Q_IMPORT_QML_PLUGIN(QuillonViewsPlugin)

namespace {

const QStringList kFields{"socks", "control", "httpBridge", "dns"};

TorLeakCheckResult leakResult(bool tor)
{
    return TorLeakCheckResult(tor, tor ? QStringLiteral("185.220.101.7") : QStringLiteral("203.0.113.54"),
                              QStringLiteral("DE"), !tor, QDateTime::fromSecsSinceEpoch(1'700'000'000),
                              tor ? QStringLiteral("Exit is a Tor relay; DNS resolved remotely (SOCKS5 0x03).")
                                  : QStringLiteral("Warning: this address is not a Tor exit. Traffic may leak outside Tor."));
}

// The check service's answer with a text of its own in one of its fields.
using LeakOutsideTextResult = TorLeakCheckResult (*)(const QString &text);

} // namespace

Q_DECLARE_METATYPE(LeakOutsideTextResult)

class tst_LeakShieldView : public QObject
{
    Q_OBJECT

    StudioViewHarness m_view;
    DesignViewsOutsideText m_outside;

    TorStudioViewModel &vm() { return m_view.vm(); }
    QuillonQmlScene &scene() { return m_view.scene(); }
    // A new instance of the tab, as the root view makes at each selection.
    bool open() { return m_view.openTab(QStringLiteral("LeakShieldAndProfilesView")); }
    QString text(const QString &objectName) { return m_view.text(objectName); }
    QStringList fieldTexts()
    {
        QStringList texts;
        for (const QString &field : kFields)
            texts << text("portField_" + field);
        return texts;
    }
    void type(const QStringList &texts)
    {
        for (int i = 0; i < kFields.size(); ++i)
            scene().find("portField_" + kFields[i])->setProperty("text", texts[i]);
    }
    // The whole Studio content on this tab, as a user sees it.
    bool openStudio(QSize size = QSize(1140, 1480))
    {
        vm().setSelectedTab(TorStudioTab::leakShield);
        return m_view.openStudio(size);
    }
    bool isOn(const QString &switchName) { return scene().find(switchName)->property("checked").toBool(); }
    QString toast() { return vm().toastMessage().value_or(QString()); }

private Q_SLOTS:
    void init()
    {
        m_view.makeViewModel([](StudioViewModelFixture &fixture) {
            fixture.saveSettings(StudioPorts{9250, 9251, 8218, 9253}.appliedTo(TorSettings()));
        });
        QVERIFY(open());
    }

    void cleanup() { m_view.reset(); }

    // MARK: Ports

    void firstDisplayShowsTheSavedPorts_andANewTabForgetsUnsavedText()
    {
        QCOMPARE(fieldTexts(), QStringList({"9250", "9251", "8218", "9253"}));
        type({"93", "9251", "8218", "9253"});
        // A settings change while the tab stays open does not overwrite the form.
        TorSettings reloaded = vm().settings();
        reloaded.socksPort = 9350;
        StudioViewModelProbe::setSettings(vm(), reloaded);
        QCOMPARE(text("portField_socks"), QStringLiteral("93"));
        QVERIFY(open());
        QCOMPARE(fieldTexts(), QStringList({"9350", "9251", "8218", "9253"}));
    }

    void savePorts_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<qint64>>("saved"); // empty: nothing saved
        QTest::addColumn<QString>("toast");
        QTest::newRow("plus sign") << QStringList{"+9300", "9251", "8218", "9253"} << QList<qint64>{9300, 9251, 8218, 9253}
                                   << "Ports saved. Reconnect Tor to apply new bindings.";
        QTest::newRow("empty field")
            << QStringList{"", "9251", "8218", "9253"} << QList<qint64>{}
            << "Invalid SOCKS port ''. Enter a whole number between 1024 and 65535.";
        QTest::newRow("too large for an int")
            << QStringList{"9250", "4294976547", "8218", "9253"} << QList<qint64>{}
            << "Invalid Control port '4294976547'. Choose a port between 1024 and 65535.";
        QTest::newRow("DNS 80") << QStringList{"9250", "9251", "8218", "80"} << QList<qint64>{}
                                << "Invalid DNS port '80'. Choose a port between 1024 and 65535.";
        QTest::newRow("one port twice")
            << QStringList{"9250", "9250", "8218", "9253"} << QList<qint64>{}
            << "Conflicting ports detected (9250). SOCKS, Control, HTTP Bridge, and DNS ports must be unique.";
    }
    void savePorts()
    {
        QFETCH(QStringList, texts);
        QFETCH(QList<qint64>, saved);
        QFETCH(QString, toast);
        const TorSettings before = vm().settings();
        type(texts);
        QVERIFY(scene().click("portsSaveButton"));
        QCOMPARE(this->toast(), toast);
        QCOMPARE(vm().toastIsError(), saved.isEmpty());
        const TorSettings expected = saved.isEmpty() ? before : StudioPorts{saved[0], saved[1], saved[2], saved[3]}.appliedTo(before);
        QCOMPARE(vm().settings(), expected);
        QCOMPARE(m_view.fixture().settingsStore.load(), expected);
        // The texts stay as typed.
        QCOMPARE(fieldTexts(), texts);
    }

    void failingWriteShowsTheErrorAndNoSuccess()
    {
        // The settings file's name is taken by a folder: no write can succeed, even as root.
        const QString file = m_view.fixture().productDirectory() + "/settings.json";
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkpath(file));
        type({"9350", "9251", "8218", "9253"});
        QVERIFY(scene().click("portsSaveButton"));
        QVERIFY2(toast().startsWith("Settings could not be saved: "), qPrintable(toast()));
        QVERIFY(vm().toastIsError());
    }

    // While active, the subtitles name the ports in use and the card notes that the saved ones
    // wait for a reconnect; while stopped, a save shows at once in the subtitles and recipes.
    void subtitlesFollowThePortsInUse()
    {
        QVERIFY(text("systemProxySubtitle").contains("127.0.0.1:9250 on 'Wired connection 1'"));
        // No service detected: the subtitle names GNOME's proxy settings.
        StudioViewModelProbe::setActiveNetworkServiceName(vm(), std::nullopt);
        QVERIFY(text("systemProxySubtitle").contains("127.0.0.1:9250 on 'GNOME Proxy'"));
        QVERIFY(!scene().find("portsReconnectNote")->isVisible());

        type({"9300", "9251", "8300", "9253"});
        QVERIFY(scene().click("portsSaveButton"));
        QVERIFY(text("systemProxySubtitle").contains("127.0.0.1:9300 on"));
        QVERIFY(text("httpBridgeSubtitle").startsWith("Listens on 127.0.0.1:8300 "));
        QVERIFY(text("profileSnippet_curl").contains("127.0.0.1:9300"));

        StudioViewModelProbe::setAppliedPorts(vm(), StudioPorts{9250, 9251, 8218, 9253});
        StudioViewModelProbe::setConnectionState(vm(), TorConnectionState::makeConnected());
        StudioViewModelProbe::setActiveNetworkServiceName(vm(), QStringLiteral("Ethernet"));
        QVERIFY(text("systemProxySubtitle").contains("127.0.0.1:9250 on 'Ethernet'"));
        QVERIFY(text("httpBridgeSubtitle").startsWith("Listens on 127.0.0.1:8218 "));
        QVERIFY(scene().find("portsReconnectNote")->isVisible());
        QCOMPARE(text("portsReconnectNote"), QStringLiteral("Reconnect Tor to apply"));
        // The recipes follow the saved settings.
        QVERIFY(text("profileSnippet_curl").contains("127.0.0.1:9300"));
    }

    // MARK: Switches

    void proxySwitchSpringsBackWhileDisconnected()
    {
        QVERIFY(!isOn("systemProxySwitch"));
        QVERIFY(scene().click("systemProxySwitch"));
        QVERIFY(!isOn("systemProxySwitch"));
        QCOMPARE(toast(), QStringLiteral("Connect to Tor first before enabling System Proxy."));
        QVERIFY(vm().toastIsError());
        // Still bound: it shows the proxy once the view model says it is on.
        StudioViewModelProbe::setIsSystemSOCKSActive(vm(), true);
        QVERIFY(isOn("systemProxySwitch"));
    }

    void proxySwitchTurnsOnWhenConnected()
    {
        StudioViewModelProbe::setConnectionState(vm(), TorConnectionState::makeConnected());
        QVERIFY(scene().click("systemProxySwitch"));
        QTRY_VERIFY_WITH_TIMEOUT(vm().isSystemSOCKSActive(), 60000);
        QVERIFY(isOn("systemProxySwitch"));
        QVERIFY(scene().click("systemProxySwitch"));
        QTRY_VERIFY_WITH_TIMEOUT(!vm().isSystemSOCKSActive(), 60000);
        QVERIFY(!isOn("systemProxySwitch"));
    }

    // While the guard works the switch shows where it goes, says it is on its way, and takes no
    // second flip.
    void proxySwitchOnItsWayWaits()
    {
        StudioViewModelProbe::setConnectionState(vm(), TorConnectionState::makeConnected());
        const auto gate = m_view.fixture().proxyGuard.hold = std::make_shared<StudioFakeGate>();
        QVERIFY(scene().click("systemProxySwitch"));
        QTRY_VERIFY(text("systemProxySubtitle").startsWith("Switching the GNOME proxy settings of"));
        QVERIFY(isOn("systemProxySwitch"));
        QVERIFY(!scene().find("systemProxySwitch")->isEnabled());
        QVERIFY(!vm().isSystemSOCKSActive());
        gate->open();
        QTRY_VERIFY_WITH_TIMEOUT(vm().isSystemSOCKSActive(), 60000);
        QTRY_VERIFY(scene().find("systemProxySwitch")->isEnabled());
        QVERIFY(text("systemProxySubtitle").startsWith("Routes apps that follow the GNOME proxy settings"));
    }

    void settingSwitches_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("HTTP bridge") << "httpBridge";
        QTest::newRow("automatic system proxy") << "autoEnableSystemSOCKS";
        QTest::newRow("kill-switch alert") << "killSwitchAlert";
    }
    // Each shows its saved setting, saves the flip (the bridge while stopped too, starting
    // nothing) and keeps following the settings afterwards.
    void settingSwitches()
    {
        QFETCH(QString, name);
        auto setting = [&name](const TorSettings &settings) {
            return name == "httpBridge" ? settings.enableHTTPBridge
                 : name == "autoEnableSystemSOCKS" ? settings.autoEnableSystemSOCKSProxy
                                                   : settings.killSwitchAlertEnabled;
        };
        const QString switchName = name + "Switch";
        const bool before = setting(vm().settings());
        QCOMPARE(isOn(switchName), before);
        QVERIFY(scene().click(switchName));
        QCOMPARE(isOn(switchName), !before);
        QCOMPARE(setting(vm().settings()), !before);
        QCOMPARE(setting(m_view.fixture().settingsStore.load()), !before);
        QCOMPARE(m_view.fixture().httpBridge.starts.size(), 0);

        // A change from elsewhere (a reload from disk) shows at once.
        TorSettings reloaded = vm().settings();
        if (name == "httpBridge")
            reloaded.enableHTTPBridge = before;
        else if (name == "autoEnableSystemSOCKS")
            reloaded.autoEnableSystemSOCKSProxy = before;
        else
            reloaded.killSwitchAlertEnabled = before;
        StudioViewModelProbe::setSettings(vm(), reloaded);
        QCOMPARE(isOn(switchName), before);
    }

    // MARK: Exit IP

    void verifyOnlyWhenConnectedAndIdle()
    {
        QQuickItem *verify = scene().find("verifyExitButton");
        QVERIFY(!verify->isEnabled());
        QVERIFY(scene().find("exitCheckExplanation")->isVisible());
        QCOMPARE(text("exitCheckExplanation"),
                 QStringLiteral("Queries check.torproject.org/api/ip strictly through Tor with remote DNS resolution to confirm anonymity."));

        StudioViewModelProbe::setConnectionState(vm(), TorConnectionState::makeConnected());
        QVERIFY(verify->isEnabled());
        QVERIFY(!verify->property("busy").toBool());
        QVERIFY(scene().click(verify, "verifyExitButton"));
        QCOMPARE(m_view.fixture().exitVerifier.checks.size(), 1);

        StudioViewModelProbe::setIsCheckingLeak(vm(), true);
        QVERIFY(!verify->isEnabled());
        QVERIFY(verify->property("busy").toBool());
        StudioViewModelProbe::setIsCheckingLeak(vm(), false);
        StudioViewModelProbe::setConnectionState(vm(), TorConnectionState::makeReconnecting());
        QVERIFY(!verify->isEnabled());
    }

    void verdictRows_data()
    {
        QTest::addColumn<bool>("tor");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("toast");
        QTest::newRow("Tor exit") << true << "en" << "TOR EXIT VERIFIED" << "checkmark.seal.fill"
                                  << "Copied Exit IP to clipboard.";
        QTest::newRow("not Tor") << false << "en" << "NOT TOR" << "exclamationmark.triangle.fill"
                                 << "Copied Exit IP to clipboard.";
        QTest::newRow("not Tor, Turkish") << false << "tr" << QStringLiteral("TOR DEĞİL") << "exclamationmark.triangle.fill"
                                          << QStringLiteral("Çıkış IP panoya kopyalandı.");
    }
    void verdictRows()
    {
        QFETCH(bool, tor);
        QFETCH(QString, language);
        QFETCH(QString, badge);
        QFETCH(QString, symbol);
        QFETCH(QString, toast);
        vm().setLanguage(*TaviLanguage::fromRaw(language));
        QVERIFY(!scene().find("verdictRow")->isVisible());
        const TorLeakCheckResult result = leakResult(tor);
        StudioViewModelProbe::setLeakCheckResult(vm(), result);
        QVERIFY(scene().find("verdictRow")->isVisible());
        QVERIFY(!scene().find("exitCheckExplanation")->isVisible());
        QCOMPARE(text("exitIPText"), result.exitIP());
        QCOMPARE(text("verdictBadge"), badge);
        QCOMPARE(text("verdictNote"), result.note());
        QVERIFY(scene().find("verdictSymbol")->property("source").toString().contains("/" + symbol + "/"));

        QVERIFY(scene().click("copyIPButton"));
        QCOMPARE(m_view.fixture().clipboard.texts, QStringList{result.exitIP()});
        QCOMPARE(this->toast(), toast);
        QVERIFY(!vm().toastIsError());
    }

    // The verdict sentence follows a language switch at once, without a new check; the
    // address stays as the service gave it.
    void verdictNoteFollowsTheLanguage()
    {
        vm().setLanguage(TaviLanguage::en);
        const TorLeakCheckResult result = TorExitIPVerifier::makeResult({true, QStringLiteral("185.220.101.7")}, "DE",
                                                                        QStringLiteral("SOCKS5h (0x03)"), TaviLanguage::en);
        StudioViewModelProbe::setLeakCheckResult(vm(), result);
        QCOMPARE(text("verdictNote"), result.note());
        vm().setLanguage(TaviLanguage::tr);
        QCOMPARE(text("verdictNote"),
                 QStringLiteral("SOCKS5h (0x03) üzerinden Tor çıkışı doğrulandı. Uzak DNS aktif — yerel DNS sızıntısı yok."));
        QCOMPARE(text("exitIPText"), QStringLiteral("185.220.101.7"));
    }

    // What the check service answers is shown as written, also when it looks like markup: nothing
    // of it is drawn as markup, and no image it names is fetched.
    void checkAnswerShownAsWritten_data()
    {
        QTest::addColumn<LeakOutsideTextResult>("result");
        QTest::addColumn<QString>("shownBy");
        QTest::newRow("exit-ip") << LeakOutsideTextResult([](const QString &text) {
            return TorLeakCheckResult(true, text, QStringLiteral("DE"), false,
                                      QDateTime::fromSecsSinceEpoch(1'700'000'000), QString());
        }) << "exitIPText";
        QTest::newRow("note") << LeakOutsideTextResult([](const QString &text) {
            return TorLeakCheckResult(false, QStringLiteral("203.0.113.54"), QStringLiteral("DE"), true,
                                      QDateTime::fromSecsSinceEpoch(1'700'000'000), text);
        }) << "verdictNote";
    }
    void checkAnswerShownAsWritten()
    {
        QFETCH(LeakOutsideTextResult, result);
        QFETCH(QString, shownBy);
        QVERIFY(m_outside.listening());
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QString written = m_outside.markup(tag);
        StudioViewModelProbe::setLeakCheckResult(vm(), result(written));
        QVERIFY(scene().settle());
        QTRY_VERIFY(DesignViewsOutsideText::shows(scene(), written, shownBy));
        QCOMPARE(m_outside.fetched(scene()).join(u' '), QString());
        QCOMPARE(DesignViewsOutsideText::problem(scene(), written, shownBy), QString());
        QVERIFY(scene().saveScreenshot(QStringLiteral("leak-outside-text-") + tag).size());
    }

    // MARK: Profiles

    void curlRecipeCopies()
    {
        const QString snippet = vm().appProfiles().first().snippet;
        QCOMPARE(vm().appProfiles().first().id, QStringLiteral("curl"));
        QCOMPARE(text("profileSnippet_curl"), snippet);
        QVERIFY(scene().click("profileCopy_curl"));
        QCOMPARE(m_view.fixture().clipboard.texts, QStringList{snippet});
        QCOMPARE(toast(), QStringLiteral("Copied curl profile to clipboard."));
        // Multi-line recipes keep their line feeds.
        QVERIFY(text("profileSnippet_shell-env").contains('\n'));
    }

    void turkishTexts()
    {
        vm().setLanguage(TaviLanguage::tr);
        QCOMPARE(scene().find("controlsTitle")->property("text").toString(),
                 QStringLiteral("Sistem SOCKS5, HTTP Köprüsü ve Kill-Switch"));
        QCOMPARE(text("killSwitchAlertTitle"), QStringLiteral("Kill-Switch Bekçi Uyarısı"));
        QCOMPARE(scene().find("portsSaveButton")->property("title").toString(), QStringLiteral("Portları Kaydet"));
        QCOMPARE(scene().find("profileCopy_curl")->property("title").toString(), QStringLiteral("Kopyala"));
        // Field labels are the same in every language.
        QCOMPARE(scene().find("portField_socks")->property("placeholderText").toString(), QStringLiteral("SOCKS5"));
    }

    // At the smallest Studio window the ports card's four fields stand on one line: their labels on
    // one baseline, the fields of one height with one top.
    void portsRowLinesUp_data() { StudioViewHarness::addLanguageRows(); }
    void portsRowLinesUp()
    {
        QFETCH(QString, language);
        vm().setLanguage(*TaviLanguage::fromRaw(language));
        QVERIFY(openStudio(TorStudioWindowController::minimumSize));
        // The tab scrolled so that the ports card stands near the window's top.
        QQuickItem *page = scene().find("leakShieldScroll");
        QQuickItem *card = scene().find("portsCard");
        const qreal end = page->property("contentHeight").toReal() - page->height();
        page->setProperty("contentY",
                          std::clamp(card->mapToItem(page->property("contentItem").value<QQuickItem *>(), QPointF()).y()
                                         - 60,
                                     0.0, std::max(0.0, end)));
        QVERIFY(scene().settle());

        QQuickItem *firstLabel = scene().find("portLabel_" + kFields.first());
        QQuickItem *firstField = scene().find("portField_" + kFields.first());
        for (const QString &field : kFields) {
            QQuickItem *label = scene().find("portLabel_" + field);
            QQuickItem *input = scene().find("portField_" + field);
            QVERIFY2(label && input, qPrintable(field));
            QCOMPARE(DesignViewsChecks::baselineY(label), DesignViewsChecks::baselineY(firstLabel));
            QCOMPARE(input->mapToScene(QPointF()).y(), firstField->mapToScene(QPointF()).y());
            QCOMPARE(input->height(), firstField->height());
        }
        QVERIFY(scene().saveScreenshot("ports-row-minimum-window-" + language).size());
    }

    // MARK: Screenshots

    void screenshots_data() { StudioViewHarness::addLanguageRows(); }
    void screenshots()
    {
        QFETCH(QString, language);
        vm().setLanguage(*TaviLanguage::fromRaw(language));
        StudioViewModelProbe::setAppliedPorts(vm(), StudioPorts{9250, 9251, 8218, 9253});
        StudioViewModelProbe::setConnectionState(vm(), TorConnectionState::makeConnected());
        StudioViewModelProbe::setActiveNetworkServiceName(vm(), QStringLiteral("Wired connection 1"));
        StudioViewModelProbe::setIsSystemSOCKSActive(vm(), true);
        StudioViewModelProbe::setLeakCheckResult(vm(), leakResult(true));
        QVERIFY(openStudio());
        QVERIFY(scene().saveScreenshot("connected-tor-" + language).size());
        // Every control is named for screen readers.
        QCOMPARE(scene().unnamedControls(), QStringList());
        // Started on the default ports before the saved ones changed: the card asks for a reconnect.
        StudioViewModelProbe::setAppliedPorts(vm(), StudioPorts());
        StudioViewModelProbe::setLeakCheckResult(vm(), leakResult(false));
        QVERIFY(scene().saveScreenshot("connected-not-tor-" + language).size());
        // The smallest Studio window.
        QVERIFY(openStudio(TorStudioWindowController::minimumSize));
        QVERIFY(scene().saveScreenshot("minimum-window-" + language).size());
    }
};

QTEST_MAIN(tst_LeakShieldView)

#include "tst_LeakShieldView.moc"
