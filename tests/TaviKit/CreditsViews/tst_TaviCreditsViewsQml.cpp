// The credits views loaded offscreen over their presenters and a fake store, clicked like a user
// would: what the store, the clipboard and the browser got, and the gateway's texts shown as
// written. Each view's main states are saved as screenshots in English and Turkish.
#include "CreditsViewsFakeStore.h"
#include "CreditsViewsHost.h"
#include "DesignViewsChecks.h"
#include "DesignViewsOutsideText.h"
#include "DesignViewsTestRun.h"
#include "QuillonQmlScene.h"
#include "TaviKit/Design/Credits/TaviCreditsHeaderPillPresenter.h"
#include "TaviKit/Design/TaviColor.h"
#include "TaviKit/Design/TaviGlassTokens.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>

#include <memory>

using namespace DesignViewsChecks;

namespace {

TaviCreditAccountProfile richProfile()
{
    // The current app's budget: 41.5 of the 50-credit daily cap spent is 83%, the figure the
    // warning's message states. nearLimit is set and one warning follows, and connectedWallet
    // expects the pill's warning mark.
    TaviAppBudgetStatus budget{.app = QStringLiteral("Quillon"),
                               .dailyLimitCredits = 50,
                               .monthlyLimitCredits = 1000,
                               .spentTodayCredits = 41.5,
                               .spentMonthCredits = 212.25,
                               .nearLimit = true};
    // The amounts agree with each other: a balance of 1250500000 minus 2500000 held gives the
    // 1248000000 available. The single budget warning sits in an optional list, which the
    // outside-text rows reach through budgetWarnings->first().
    return TaviCreditAccountProfile{
        .email = QStringLiteral("ada.lovelace@analytical-engines.example.org"),
        .balanceMicros = 1250500000,
        .heldMicros = 2500000,
        .availableMicros = 1248000000,
        .creditUnitMicros = 1000000,
        .portalUrl = QStringLiteral("https://account.brimstead.com"),
        .currentAppBudget = budget,
        .budgetWarnings = QList<TaviBudgetWarning>{
            {.kind = QStringLiteral("near_limit"), .severity = QStringLiteral("warning"),
             .message = QStringLiteral("Quillon has used 83% of today's cap.")}},
    };
}

// A balance too large for the card: "≈ $987654321.99".
TaviCreditAccountProfile hugeBalance()
{
    // Only availableMicros changes. The email, budget and warning stay those of richProfile, so
    // the short-window test still has all of them in the wallet.
    TaviCreditAccountProfile profile = richProfile();
    profile.availableMicros = 987654321990000;
    return profile;
}

// The pill in its host window over a store and the language.
struct PillScene
{
    // Declared before presenter and scene, so it is built before the presenter that uses it and
    // destroyed after both.
    CreditsViewsFakeStore store;
    std::unique_ptr<TaviCreditsHeaderPillPresenter> presenter;
    std::unique_ptr<QuillonQmlScene> scene;

    // setUp may be empty and is then skipped. Otherwise it runs on the store before the presenter
    // exists, so the presenter starts from a connected or signing-in store. The presenter goes to
    // the QML host document as a raw pointer named presenter, and PillScene keeps ownership of it.
    explicit PillScene(TaviLanguage language, const std::function<void(CreditsViewsFakeStore &)> &setUp = {},
                       QSize size = creditsHostSize)
    {
        if (setUp)
            setUp(store);
        presenter = std::make_unique<TaviCreditsHeaderPillPresenter>(store, QColor(56, 232, 255));
        // Fixes the wallet's language for this scene; each test passes the language from its data
        // row.
        presenter->setLanguageOverride(language);
        scene = std::make_unique<QuillonQmlScene>(creditsPillHostDocument(),
                                                  QVariantMap{{"presenter", QVariant::fromValue(presenter.get())}},
                                                  size);
    }
    ~PillScene()
    {
        scene.reset(); // the view goes before what it shows
    }
    // These let tests use scene->find(...) and *scene for the QuillonQmlScene, while scene.store
    // and scene.presenter reach the other members.
    QuillonQmlScene &operator*() { return *scene; }
    QuillonQmlScene *operator->() { return scene.get(); }

    // Returns false when the pill can't be clicked or the popover doesn't open within
    // QTest::qWaitFor's wait. A popover that is visible but still zero high counts as not open.
    bool openWallet()
    {
        if (!scene->click(QStringLiteral("pill")))
            return false;
        return QTest::qWaitFor([this] {
            QQuickItem *wallet = scene->find(QStringLiteral("walletPopover"));
            return wallet && wallet->isVisible() && wallet->height() > 0;
        });
    }

    // No control without a name for screen readers, and every placeholder shown whole.
    void checkNamesAndPlaceholders()
    {
        // Comparing the joined list with an empty string prints the offending names on failure. A
        // failure returns only from this helper; the calling test goes on, already marked failed.
        QCOMPARE(scene->unnamedControls().join(u'\n'), QString());
        QCOMPARE(cutPlaceholders(*scene).join(u'\n'), QString());
    }
};

// Puts a text from the gateway into the store.
using CreditsOutsideTextPut = void (*)(CreditsViewsFakeStore &store, const QString &text);

} // namespace

Q_DECLARE_METATYPE(CreditsOutsideTextPut)

class tst_TaviCreditsViewsQml : public QObject
{
    Q_OBJECT

    DesignViewsTestRun m_run;
    // Shared by every outside-text row: markup gives each data tag its own text, and fetched
    // reports whatever a scene asked of it.
    DesignViewsOutsideText m_outside;

private Q_SLOTS:
    // Runs before each test function and each data row. This way signInRunning's exact comparison
    // of opened URLs sees only the URLs that test opened.
    void init() { m_run.browser.urls.clear(); }

    void signedOutWallet_data() { DesignViewsTestRun::addLanguageRowsWithArabic(); }
    // Signed out: the pill and wallet are captured, each of the three sign-in buttons must reach
    // the store, and a typed connection code must be saved untrimmed.
    void signedOutWallet()
    {
        QFETCH(TaviLanguage, language);
        PillScene scene(language);
        QVERIFY2(scene->ready(), qPrintable(scene->error()));
        QVERIFY(scene->settle());
        scene->saveScreenshot(QStringLiteral("pill-signed-out") + DesignViewsTestRun::suffix(language));
        // The fake store records each call as text with its arguments. The presenter has already
        // asked for refreshIfStale with 300 before any click.
        QVERIFY(scene.store.calls.contains(QStringLiteral("refreshIfStale 300")));
        QVERIFY(scene.openWallet());
        // Signed out, the wallet shows the explanation and no balance card.
        QVERIFY(scene->shown(QStringLiteral("explanationText")) && !scene->shown(QStringLiteral("balanceCard")));
        scene.checkNamesAndPlaceholders();
        QVERIFY(scene->settle());
        scene->saveScreenshot(QStringLiteral("wallet-signed-out") + DesignViewsTestRun::suffix(language));

        QVERIFY(scene->click(QStringLiteral("signedOutTopUpButton")));
        QVERIFY(scene->click(QStringLiteral("signedOutPortalButton")));
        QVERIFY(scene->click(QStringLiteral("browserSignInButton")));
        const QString code = language.rawValue();
        // Only the tail from the first openTopUpPage is compared, so earlier calls such as the
        // refresh don't matter. The three clicks must arrive in this order, with nothing after
        // them.
        QCOMPARE(scene.store.calls.mid(scene.store.calls.indexOf(QStringLiteral("openTopUpPage ") + code)),
                 (QStringList{"openTopUpPage " + code, "openBudgetsPage " + code, "startOneClickSignIn"}));

        // The connection code, typed and saved as typed.
        QVERIFY(scene->click(QStringLiteral("otherOptionsRow")));
        QVERIFY(scene->click(QStringLiteral("connectionCodeButton")));
        QVERIFY(scene->shown(QStringLiteral("connectionCodeField")));
        scene.checkNamesAndPlaceholders();
        QVERIFY(scene->settle());
        scene->saveScreenshot(QStringLiteral("wallet-connection-code") + DesignViewsTestRun::suffix(language));
        // Spaces at both ends are typed, and the fake store must receive them unchanged, quoted in
        // its record. The end-to-end test shows the real store's request carrying the code without
        // them.
        QVERIFY(scene->type(QStringLiteral("connectionCodeField"), QStringLiteral(" brm_abc ")));
        QVERIFY(scene->click(QStringLiteral("saveConnectionCodeButton")));
        QCOMPARE(scene.store.calls.last(), QStringLiteral("saveManualToken ' brm_abc '"));
    }

    void signInRunning_data() { DesignViewsTestRun::addLanguageRows(); }
    void signInRunning()
    {
        QFETCH(TaviLanguage, language);
        // Signing in with a pending browser URL, set before the presenter is built.
        PillScene scene(language, [](CreditsViewsFakeStore &store) {
            store.setIsSigningIn(true);
            store.setPendingConnectURL(QUrl(QStringLiteral("https://account.brimstead.com/baglan?state=s")));
        });
        QVERIFY2(scene->ready(), qPrintable(scene->error()));
        QVERIFY(scene.openWallet());
        QVERIFY(scene->shown(QStringLiteral("pendingRow")));
        scene.checkNamesAndPlaceholders();
        // The sign-in's progress shows on the wallet's dark ground.
        QVERIFY(scene->settle());
        // Checked on the grabbed frame against the wallet's dark ground colour 18, 21, 40.
        QVERIFY(standsOut(scene->grab(), scene->find(QStringLiteral("pendingSpinner")), TaviColor::srgb(18, 21, 40)));
        scene->saveScreenshot(QStringLiteral("wallet-browser-sign-in") + DesignViewsTestRun::suffix(language));
        QVERIFY(scene->click(QStringLiteral("openBrowserButton")));
        // Exactly one URL, the pending connect URL, because init emptied the list.
        QCOMPARE(m_run.browser.urls, QList<QUrl>{QUrl(QStringLiteral("https://account.brimstead.com/baglan?state=s"))});

        // Set after the scene is up, so the open wallet must follow the change: the browser button
        // gives way to the device-code row.
        scene.store.setPendingDeviceSignIn(TaviDeviceSignInStart{
            .deviceCode = QStringLiteral("d"), .userCode = QStringLiteral("WDJB-MJHT"),
            .verificationURI = QStringLiteral("https://account.brimstead.com/cihaz"),
            .verificationURIComplete = QStringLiteral("https://account.brimstead.com/cihaz?code=WDJB-MJHT"),
            .expiresIn = 600, .interval = 5});
        QVERIFY(scene->settle());
        QVERIFY(!scene->shown(QStringLiteral("openBrowserButton")));
        QVERIFY(scene->shown(QStringLiteral("deviceCodeRow")));
        scene.checkNamesAndPlaceholders();
        QVERIFY(scene->click(QStringLiteral("copyCodeButton")));
        // Copy puts the userCode on the system clipboard, not the deviceCode.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("WDJB-MJHT"));
        QVERIFY(scene->click(QStringLiteral("openVerificationButton")));
        // The verification button opens verificationURIComplete, the address that carries the
        // code, not verificationURI.
        QCOMPARE(m_run.browser.urls.last(), QUrl(QStringLiteral("https://account.brimstead.com/cihaz?code=WDJB-MJHT")));
        QVERIFY(scene->settle());
        scene->saveScreenshot(QStringLiteral("wallet-device-code") + DesignViewsTestRun::suffix(language));
        QVERIFY(scene->click(QStringLiteral("cancelSignInButton")));
        QCOMPARE(scene.store.calls.last(), QStringLiteral("cancelPendingSignIn"));
    }

    void connectedWallet_data() { DesignViewsTestRun::addLanguageRowsWithArabic(); }
    void connectedWallet()
    {
        QFETCH(TaviLanguage, language);
        // Connected from the start with richProfile, whose near-limit budget and warning make the
        // pill show its warning mark.
        PillScene scene(language, [](CreditsViewsFakeStore &store) { store.connect(richProfile()); });
        QVERIFY2(scene->ready(), qPrintable(scene->error()));
        QVERIFY(scene->settle());
        QVERIFY(scene->shown(QStringLiteral("pillWarning")));
        scene->saveScreenshot(QStringLiteral("pill-connected") + DesignViewsTestRun::suffix(language));
        QVERIFY(scene.openWallet());
        QVERIFY(scene->shown(QStringLiteral("balanceCard")) && scene->shown(QStringLiteral("warningBox")));
        scene.checkNamesAndPlaceholders();
        QVERIFY(scene->settle());
        scene->saveScreenshot(QStringLiteral("wallet-connected") + DesignViewsTestRun::suffix(language));

        // The editor: opened with the stored caps, typed, saved.
        QVERIFY(scene->click(QStringLiteral("editorHeader")));
        // The daily field opens with the stored daily cap, 50.
        QCOMPARE(scene->find(QStringLiteral("dailyField"))->property("text").toString(), QStringLiteral("50"));
        // Typed with a space as digit grouping and a comma as decimal mark. The save below shows
        // it read as 1000.5 in every language row, with the monthly cap left at its stored 1000.
        QVERIFY(scene->type(QStringLiteral("dailyField"), QStringLiteral("1 000,5")));
        QVERIFY(scene->click(QStringLiteral("saveCapsButton")));
        QCOMPARE(scene.store.calls.last(), QStringLiteral("saveAppBudget daily=1000.5 monthly=1000 app=none low=none"));
        QVERIFY(scene->shown(QStringLiteral("editorMessage")));
        scene.checkNamesAndPlaceholders();
        QVERIFY(scene->settle());
        scene->saveScreenshot(QStringLiteral("wallet-editor") + DesignViewsTestRun::suffix(language));

        // An error at the bottom, and the account's buttons.
        scene.store.setLastError(QStringLiteral("The credits gateway could not be reached (connection refused)."));
        QVERIFY(scene->settle());
        QVERIFY(scene->shown(QStringLiteral("errorRow")));
        scene->saveScreenshot(QStringLiteral("wallet-error") + DesignViewsTestRun::suffix(language));
        // The account's buttons, found as a screen reader finds them.
        const TaviCreditsWalletView &view = scene.presenter->popover()->view();
        // The top-up button is looked up by name with named(); the refresh and sign-out buttons
        // are found as accessible buttons carrying that text.
        QVERIFY(scene->click(named(*scene, view.topUpText), view.topUpText));
        QVERIFY(scene->click(scene->findAccessible(QAccessible::Button, view.refreshText), view.refreshText));
        QVERIFY(scene->click(scene->findAccessible(QAccessible::Button, view.signOutText), view.signOutText));
        // The last three calls, in click order. The fake store's sign-out then returns the wallet
        // to the explanation checked next.
        QCOMPARE(scene.store.calls.mid(scene.store.calls.size() - 3),
                 (QStringList{"openTopUpPage " + language.rawValue(), "refresh", "signOut"}));
        QVERIFY(scene->settle());
        QVERIFY(scene->shown(QStringLiteral("explanationText")));
    }

    void savingAndRefreshing()
    {
        // English only, with a refresh and a budget save both under way before the presenter is
        // built.
        PillScene scene(TaviLanguage::en, [](CreditsViewsFakeStore &store) {
            store.connect(richProfile());
            store.setIsRefreshing(true);
            store.setIsSavingBudget(true);
        });
        QVERIFY2(scene->ready(), qPrintable(scene->error()));
        QVERIFY(scene.openWallet());
        QVERIFY(scene->click(QStringLiteral("editorHeader")));
        QVERIFY(scene->shown(QStringLiteral("refreshSpinner")));
        // Both buttons stay disabled while their work runs.
        QVERIFY(!scene->find(QStringLiteral("refreshButton"))->isEnabled());
        QVERIFY(!scene->find(QStringLiteral("saveCapsButton"))->isEnabled());
        // Both spinners show: on the wallet's ground and on the white Save button.
        QVERIFY(scene->settle());
        const QImage shot = scene->grab();
        QQuickItem *refreshSpinner = scene->find(QStringLiteral("refreshSpinner"));
        // The Save button's own spinner is its child with objectName buttonSpinner.
        QQuickItem *saveSpinner = scene->find(QStringLiteral("saveCapsButton"))->findChild<QQuickItem *>("buttonSpinner");
        // A spinner narrower than 12 pixels fails here, before the contrast checks.
        QVERIFY(refreshSpinner->width() >= 12 && saveSpinner->isVisible() && saveSpinner->width() >= 12);
        QVERIFY(standsOut(shot, refreshSpinner, TaviColor::srgb(18, 21, 40)));
        // This time the check is against the white of the Save button rather than the wallet
        // ground.
        QVERIFY(standsOut(shot, saveSpinner, TaviColor::white(0.96)));
        scene->saveScreenshot(QStringLiteral("wallet-busy-en"));
    }

    // The keyboard reaches the wallet through the pill and every control in it, each showing the
    // focus ring; the account's buttons are among them.
    void walletByKeyboard_data() { DesignViewsTestRun::addLanguageRows(); }
    void walletByKeyboard()
    {
        QFETCH(TaviLanguage, language);
        PillScene scene(language, [](CreditsViewsFakeStore &store) { store.connect(richProfile()); });
        QVERIFY2(scene->ready(), qPrintable(scene->error()));
        QQuickItem *pill = scene->find(QStringLiteral("pill"));
        // focusStart puts focus at the start of the window, so the first Tab must land on the pill
        // with a correct focus ring. Space on the pill then opens the wallet.
        focusStart(*scene);
        QCOMPARE(tab(*scene), pill);
        QCOMPARE(focusRingProblem(pill), QString());
        QTest::keyClick(&scene->window(), Qt::Key_Space);
        QTRY_VERIFY(scene.presenter->isPopoverPresented());
        QTRY_VERIFY(scene->shown(QStringLiteral("walletPopover")));

        // One full Tab round from the current focus. Every control reached must show a ring, and
        // the four account labels must be among the names reached.
        const TabRound round = tabRound(*scene, From::focus);
        QCOMPARE(round.withoutRing.join(u'\n'), QString());
        const TaviCreditsWalletView &view = scene.presenter->popover()->view();
        for (const QString &name : {view.refreshText, view.topUpText, view.portalText, view.signOutText})
            QVERIFY2(round.names.contains(name), qPrintable(name));
        QQuickItem *signOut = scene->find(QStringLiteral("signOutButton"));
        // Tabs on until sign-out has focus. If tab returns no item, QVERIFY ends the test instead
        // of looping.
        while (scene->window().activeFocusItem() != signOut)
            QVERIFY(tab(*scene));
        QCOMPARE(focusRingProblem(signOut), QString());
        QVERIFY(scene->settle());
        scene->saveScreenshot(QStringLiteral("wallet-focus-sign-out") + DesignViewsTestRun::suffix(language));
    }

    // In a short window the wallet stays below the pill and scrolls: its last controls and the
    // error row are reached; a balance too large for the card is shrunk and cut to fit it.
    void walletInAShortWindow_data() { DesignViewsTestRun::addLanguageRowsWithArabic(); }
    void walletInAShortWindow()
    {
        QFETCH(TaviLanguage, language);
        // A 420 by 420 window, with a balance too large for the card and an error at the foot of
        // the wallet.
        PillScene scene(
            language,
            [](CreditsViewsFakeStore &store) {
                store.connect(hugeBalance());
                store.setLastError(QStringLiteral("The credits gateway could not be reached (connection refused)."));
            },
            QSize(420, 420));
        QVERIFY2(scene->ready(), qPrintable(scene->error()));
        QVERIFY(scene.openWallet());
        QQuickItem *pill = scene->find(QStringLiteral("pill"));
        QQuickItem *wallet = scene->find(QStringLiteral("walletPopover"));
        // Both boxes are mapped to scene coordinates so the two items compare in one system.
        const QRectF pillBox = pill->mapRectToScene(QRectF(0, 0, pill->width(), pill->height()));
        const QRectF walletBox = wallet->mapRectToScene(QRectF(0, 0, wallet->width(), wallet->height()));
        // The wallet may touch the pill's bottom edge but not rise above it, and it must end
        // inside the window.
        QVERIFY2(walletBox.top() >= pillBox.bottom(), "the wallet covers the pill");
        QVERIFY(walletBox.bottom() <= scene->window().height());
        QQuickItem *scroll = scene->find(QStringLiteral("walletScroll"));
        // A visible scroll bar shows that the content is taller than the room left below the pill.
        QVERIFY(scene->find(QStringLiteral("verticalScrollBar"))->isVisible());

        // The balance stays within its card.
        QQuickItem *card = scene->find(QStringLiteral("balanceCard"));
        QVERIFY(within(scene->find(QStringLiteral("balanceText")), card));
        QVERIFY(within(scene->find(QStringLiteral("dollarText")), card));
        QVERIFY(scene->settle());
        scene->saveScreenshot(QStringLiteral("wallet-short") + DesignViewsTestRun::suffix(language));

        // Tab brings the controls far down into view.
        for (const char *name : {"signOutButton", "switchAccountRow"}) {
            QQuickItem *control = scene->find(QString::fromLatin1(name));
            while (scene->window().activeFocusItem() != control)
                QVERIFY(tab(*scene));
            QVERIFY2(within(control, scroll), name);
        }
        QQuickItem *flickable = scroll;
        // Scrolls to the very end with contentY = contentHeight − height. For example, content 900
        // high in a view 300 high gives 600.
        flickable->setProperty("contentY", flickable->property("contentHeight").toReal() - flickable->height());
        QVERIFY(scene->settle());
        // The error row must be visible at that end.
        QVERIFY(within(scene->find(QStringLiteral("errorRow")), scroll));
        scene->saveScreenshot(QStringLiteral("wallet-short-end") + DesignViewsTestRun::suffix(language));
    }

    // In a host that lays its header out right to left (LayoutMirroring, as an Arabic, Persian or
    // Hebrew host does) the wallet follows it: every text stands where mirroring puts it, the
    // leading ones at the right edge, and no two run into each other; connected with the editor
    // open and an error, then signed out with the other ways to connect open.
    void mirroredByTheHost_data() { DesignViewsTestRun::addLanguageRowsWithArabic(); }
    void mirroredByTheHost()
    {
        QFETCH(TaviLanguage, language);
        // Connected with an error, so the error row shows together with the opened editor.
        PillScene scene(language, [](CreditsViewsFakeStore &store) {
            store.connect(richProfile());
            store.setLastError(QStringLiteral("The credits gateway could not be reached (connection refused)."));
        });
        QVERIFY2(scene->ready(), qPrintable(scene->error()));
        QVERIFY(scene.openWallet());
        QVERIFY(scene->click(QStringLiteral("editorHeader")));
        QVERIFY(scene->shown(QStringLiteral("dailyLine")) && scene->shown(QStringLiteral("dailyField"))
                && scene->shown(QStringLiteral("errorRow")));
        QQuickItem *wallet = scene->find(QStringLiteral("walletPopover"));

        // Lays the wallet out left to right, records where each text stands, then mirrors it. No
        // texts may overlap either way, and each must stand where mirroring puts it. A failing
        // check here returns only from the lambda.
        const auto checkMirrored = [&](const QString &shot) {
            QVERIFY(mirrorLayout(*scene, false));
            QCOMPARE(overlappingTexts(wallet).join(u'\n'), QString());
            const TextPlaces leftToRight = textPlaces(wallet);
            QVERIFY(mirrorLayout(*scene, true));
            QCOMPARE(overlappingTexts(wallet).join(u'\n'), QString());
            QCOMPARE(unmirroredTexts(leftToRight, wallet).join(u'\n'), QString());
            scene->saveScreenshot(shot + DesignViewsTestRun::suffix(language));
        };
        checkMirrored(QStringLiteral("wallet-mirrored"));
        // A failure in the first pass therefore stops the test here, instead of running the
        // signed-out pass as well.
        if (QTest::currentTestFailed())
            return;

        // Signed out through the store's setters while the wallet stays open, so it switches to
        // its signed-out group.
        scene.store.setIsSignedIn(false);
        scene.store.setProfile(std::nullopt);
        // Mirroring is turned off before the clicks; checkMirrored records the left-to-right
        // places first and then mirrors again.
        QVERIFY(mirrorLayout(*scene, false));
        QVERIFY(scene->click(QStringLiteral("otherOptionsRow")));
        QVERIFY(scene->click(QStringLiteral("connectionCodeButton")));
        QVERIFY(scene->shown(QStringLiteral("explanationText")) && scene->shown(QStringLiteral("connectionCodeField")));
        checkMirrored(QStringLiteral("wallet-mirrored-signed-out"));
    }

    // What the gateway sends is shown as written, also when it looks like markup: nothing of it is
    // drawn as markup, and no image it names is fetched.
    void outsideTextShownAsWritten_data()
    {
        // Each row gives a setter that puts the text into the store, and the item expected to show
        // it.
        QTest::addColumn<CreditsOutsideTextPut>("put");
        QTest::addColumn<QString>("shownBy"); // the item that shows it; empty: the pill's tooltip
        QTest::newRow("error") << CreditsOutsideTextPut([](CreditsViewsFakeStore &store, const QString &text) {
            store.connect(richProfile());
            store.setLastError(text);
        }) << "errorRow";
        // With no account connected, the same error must still show in the error row.
        QTest::newRow("error-signed-out") << CreditsOutsideTextPut([](CreditsViewsFakeStore &store, const QString &text) {
            store.setLastError(text);
        }) << "errorRow";
        QTest::newRow("warning") << CreditsOutsideTextPut([](CreditsViewsFakeStore &store, const QString &text) {
            TaviCreditAccountProfile profile = richProfile();
            // budgetWarnings is optional; richProfile holds one warning, and its message is
            // replaced.
            profile.budgetWarnings->first().message = text;
            store.connect(profile);
        }) << "warningBox";
        QTest::newRow("email") << CreditsOutsideTextPut([](CreditsViewsFakeStore &store, const QString &text) {
            TaviCreditAccountProfile profile = richProfile();
            profile.email = text;
            store.connect(profile);
        }) << "emailText";
        QTest::newRow("device-code") << CreditsOutsideTextPut([](CreditsViewsFakeStore &store, const QString &text) {
            store.setIsSigningIn(true);
            store.setPendingDeviceSignIn(TaviDeviceSignInStart{
                .deviceCode = QStringLiteral("d"), .userCode = text,
                .verificationURI = QStringLiteral("https://account.brimstead.com/cihaz"),
                .verificationURIComplete = QString(), .expiresIn = 600, .interval = 5});
        }) << "deviceCode";
        // The warning and email again, this time read from the pill's tooltip instead of the
        // wallet.
        QTest::newRow("pill-tooltip-warning") << CreditsOutsideTextPut([](CreditsViewsFakeStore &store, const QString &text) {
            TaviCreditAccountProfile profile = richProfile();
            profile.budgetWarnings->first().message = text;
            store.connect(profile);
        }) << "";
        QTest::newRow("pill-tooltip-email") << CreditsOutsideTextPut([](CreditsViewsFakeStore &store, const QString &text) {
            TaviCreditAccountProfile profile = richProfile();
            profile.email = text;
            store.connect(profile);
        }) << "";
    }
    void outsideTextShownAsWritten()
    {
        QFETCH(CreditsOutsideTextPut, put);
        QFETCH(QString, shownBy);
        QVERIFY(m_outside.listening());
        // The data tag keys the text that markup returns and names the screenshot.
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QString written = m_outside.markup(tag);
        // Captures put and written by reference; the lambda runs inside the PillScene constructor,
        // while both are still alive.
        PillScene scene(TaviLanguage::en, [&](CreditsViewsFakeStore &store) { put(store, written); });
        QVERIFY2(scene->ready(), qPrintable(scene->error()));
        // An empty shownBy means the tooltip, which hovering the pill's centre brings up;
        // otherwise the wallet is opened.
        if (shownBy.isEmpty()) {
            QQuickItem *pill = scene->find(QStringLiteral("pill"));
            QTest::mouseMove(&scene->window(), QPoint(2, 2)); // a move onto it from elsewhere
            QTest::mouseMove(&scene->window(), pill->mapToScene(QPointF(pill->width() / 2, pill->height() / 2)).toPoint());
        } else {
            QVERIFY(scene.openWallet());
        }
        // Waits until the expected item shows the text as written. After that nothing the text
        // names may have been fetched, and problem must report nothing.
        QTRY_VERIFY(DesignViewsOutsideText::shows(*scene, written, shownBy));
        QCOMPARE(m_outside.fetched(*scene).join(u' '), QString());
        QCOMPARE(DesignViewsOutsideText::problem(*scene, written, shownBy), QString());
        QVERIFY(scene->settle());
        scene->saveScreenshot(QStringLiteral("outside-text-") + tag);
    }

    // Escape must close the wallet in both places: the presenter's state and the scene.
    void pillClosesItsWallet()
    {
        PillScene scene(TaviLanguage::en);
        QVERIFY2(scene->ready(), qPrintable(scene->error()));
        QVERIFY(scene.openWallet());
        QVERIFY(scene.presenter->isPopoverPresented());
        QTest::keyClick(&scene->window(), Qt::Key_Escape);
        QTRY_VERIFY(!scene.presenter->isPopoverPresented());
        QVERIFY(!scene->shown(QStringLiteral("walletPopover")));
    }
};

// Runs the private slots in order, calling init before each function and each data row.
QTEST_MAIN(tst_TaviCreditsViewsQml)
#include "tst_TaviCreditsViewsQml.moc"
