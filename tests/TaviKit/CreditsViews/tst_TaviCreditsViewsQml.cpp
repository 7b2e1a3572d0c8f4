// The credits views loaded offscreen over their presenters and a fake store, clicked like a user
// would: what the store, the clipboard and the browser got. Each view's main states are saved as
// screenshots in English and Turkish.
#include "CreditsViewsFakeStore.h"
#include "CreditsViewsHost.h"
#include "DesignViewsTestRun.h"
#include "QuillonQmlScene.h"
#include "TaviKit/Design/Credits/TaviCreditsHeaderPillPresenter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>

#include <memory>

namespace {

TaviCreditAccountProfile richProfile()
{
    TaviAppBudgetStatus budget{.app = QStringLiteral("Quillon"),
                               .dailyLimitCredits = 50,
                               .monthlyLimitCredits = 1000,
                               .spentTodayCredits = 41.5,
                               .spentMonthCredits = 212.25,
                               .nearLimit = true};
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

// The pill in its host window over a store and the language.
struct PillScene
{
    CreditsViewsFakeStore store;
    std::unique_ptr<TaviCreditsHeaderPillPresenter> presenter;
    std::unique_ptr<QuillonQmlScene> scene;

    explicit PillScene(TaviLanguage language, const std::function<void(CreditsViewsFakeStore &)> &setUp = {})
    {
        if (setUp)
            setUp(store);
        presenter = std::make_unique<TaviCreditsHeaderPillPresenter>(store, QColor(56, 232, 255));
        presenter->setLanguageOverride(language);
        scene = std::make_unique<QuillonQmlScene>(creditsPillHostDocument(),
                                                  QVariantMap{{"presenter", QVariant::fromValue(presenter.get())}},
                                                  creditsHostSize);
    }
    ~PillScene()
    {
        scene.reset(); // the view goes before what it shows
    }
    QuillonQmlScene &operator*() { return *scene; }
    QuillonQmlScene *operator->() { return scene.get(); }

    bool openWallet()
    {
        if (!scene->click(QStringLiteral("pill")))
            return false;
        return QTest::qWaitFor([this] {
            QQuickItem *wallet = scene->find(QStringLiteral("walletPopover"));
            return wallet && wallet->isVisible() && wallet->height() > 0;
        });
    }
};

} // namespace

class tst_TaviCreditsViewsQml : public QObject
{
    Q_OBJECT

    DesignViewsTestRun m_run;

private Q_SLOTS:
    void init() { m_run.browser.urls.clear(); }

    void signedOutWallet_data() { DesignViewsTestRun::addLanguageRows(); }
    void signedOutWallet()
    {
        QFETCH(TaviLanguage, language);
        PillScene scene(language);
        QVERIFY2(scene->ready(), qPrintable(scene->error()));
        QVERIFY(scene->settle());
        scene->saveScreenshot(QStringLiteral("pill-signed-out") + DesignViewsTestRun::suffix(language));
        QVERIFY(scene.store.calls.contains(QStringLiteral("refreshIfStale 300")));
        QVERIFY(scene.openWallet());
        QVERIFY(scene->shown(QStringLiteral("explanationText")) && !scene->shown(QStringLiteral("balanceCard")));
        QVERIFY(scene->settle());
        scene->saveScreenshot(QStringLiteral("wallet-signed-out") + DesignViewsTestRun::suffix(language));

        QVERIFY(scene->click(QStringLiteral("signedOutTopUpButton")));
        QVERIFY(scene->click(QStringLiteral("signedOutPortalButton")));
        QVERIFY(scene->click(QStringLiteral("browserSignInButton")));
        const QString code = language.rawValue();
        QCOMPARE(scene.store.calls.mid(scene.store.calls.indexOf(QStringLiteral("openTopUpPage ") + code)),
                 (QStringList{"openTopUpPage " + code, "openBudgetsPage " + code, "startOneClickSignIn"}));

        // The connection code, typed and saved as typed.
        QVERIFY(scene->click(QStringLiteral("otherOptionsRow")));
        QVERIFY(scene->click(QStringLiteral("connectionCodeButton")));
        QVERIFY(scene->settle());
        scene->saveScreenshot(QStringLiteral("wallet-connection-code") + DesignViewsTestRun::suffix(language));
        QVERIFY(scene->type(QStringLiteral("connectionCodeField"), QStringLiteral(" brm_abc ")));
        QVERIFY(scene->click(QStringLiteral("saveConnectionCodeButton")));
        QCOMPARE(scene.store.calls.last(), QStringLiteral("saveManualToken ' brm_abc '"));
    }

    void signInRunning_data() { DesignViewsTestRun::addLanguageRows(); }
    void signInRunning()
    {
        QFETCH(TaviLanguage, language);
        PillScene scene(language, [](CreditsViewsFakeStore &store) {
            store.setIsSigningIn(true);
            store.setPendingConnectURL(QUrl(QStringLiteral("https://account.brimstead.com/baglan?state=s")));
        });
        QVERIFY2(scene->ready(), qPrintable(scene->error()));
        QVERIFY(scene.openWallet());
        QVERIFY(scene->shown(QStringLiteral("pendingRow")));
        QVERIFY(scene->settle());
        scene->saveScreenshot(QStringLiteral("wallet-browser-sign-in") + DesignViewsTestRun::suffix(language));
        QVERIFY(scene->click(QStringLiteral("openBrowserButton")));
        QCOMPARE(m_run.browser.urls, QList<QUrl>{QUrl(QStringLiteral("https://account.brimstead.com/baglan?state=s"))});

        scene.store.setPendingDeviceSignIn(TaviDeviceSignInStart{
            .deviceCode = QStringLiteral("d"), .userCode = QStringLiteral("WDJB-MJHT"),
            .verificationURI = QStringLiteral("https://account.brimstead.com/cihaz"),
            .verificationURIComplete = QStringLiteral("https://account.brimstead.com/cihaz?code=WDJB-MJHT"),
            .expiresIn = 600, .interval = 5});
        QVERIFY(scene->settle());
        QVERIFY(!scene->shown(QStringLiteral("openBrowserButton")));
        QVERIFY(scene->shown(QStringLiteral("deviceCodeRow")));
        QVERIFY(scene->click(QStringLiteral("copyCodeButton")));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("WDJB-MJHT"));
        QVERIFY(scene->click(QStringLiteral("openVerificationButton")));
        QCOMPARE(m_run.browser.urls.last(), QUrl(QStringLiteral("https://account.brimstead.com/cihaz?code=WDJB-MJHT")));
        QVERIFY(scene->settle());
        scene->saveScreenshot(QStringLiteral("wallet-device-code") + DesignViewsTestRun::suffix(language));
        QVERIFY(scene->click(QStringLiteral("cancelSignInButton")));
        QCOMPARE(scene.store.calls.last(), QStringLiteral("cancelPendingSignIn"));
    }

    void connectedWallet_data() { DesignViewsTestRun::addLanguageRows(); }
    void connectedWallet()
    {
        QFETCH(TaviLanguage, language);
        PillScene scene(language, [](CreditsViewsFakeStore &store) { store.connect(richProfile()); });
        QVERIFY2(scene->ready(), qPrintable(scene->error()));
        QVERIFY(scene->settle());
        QVERIFY(scene->shown(QStringLiteral("pillWarning")));
        scene->saveScreenshot(QStringLiteral("pill-connected") + DesignViewsTestRun::suffix(language));
        QVERIFY(scene.openWallet());
        QVERIFY(scene->shown(QStringLiteral("balanceCard")) && scene->shown(QStringLiteral("warningBox")));
        QVERIFY(scene->settle());
        scene->saveScreenshot(QStringLiteral("wallet-connected") + DesignViewsTestRun::suffix(language));

        // The editor: opened with the stored caps, typed, saved.
        QVERIFY(scene->click(QStringLiteral("editorHeader")));
        QCOMPARE(scene->find(QStringLiteral("dailyField"))->property("text").toString(), QStringLiteral("50"));
        QVERIFY(scene->type(QStringLiteral("dailyField"), QStringLiteral("1 000,5")));
        QVERIFY(scene->click(QStringLiteral("saveCapsButton")));
        QCOMPARE(scene.store.calls.last(), QStringLiteral("saveAppBudget daily=1000.5 monthly=1000 app=none low=none"));
        QVERIFY(scene->shown(QStringLiteral("editorMessage")));
        QVERIFY(scene->settle());
        scene->saveScreenshot(QStringLiteral("wallet-editor") + DesignViewsTestRun::suffix(language));

        // An error at the bottom, and the account's buttons.
        scene.store.setLastError(QStringLiteral("The credits gateway could not be reached (connection refused)."));
        QVERIFY(scene->settle());
        QVERIFY(scene->shown(QStringLiteral("errorRow")));
        scene->saveScreenshot(QStringLiteral("wallet-error") + DesignViewsTestRun::suffix(language));
        QVERIFY(scene->click(QStringLiteral("topUpButton")));
        QVERIFY(scene->click(QStringLiteral("refreshButton")));
        QVERIFY(scene->click(QStringLiteral("signOutButton")));
        QCOMPARE(scene.store.calls.mid(scene.store.calls.size() - 3),
                 (QStringList{"openTopUpPage " + language.rawValue(), "refresh", "signOut"}));
        QVERIFY(scene->settle());
        QVERIFY(scene->shown(QStringLiteral("explanationText")));
    }

    void savingAndRefreshing()
    {
        PillScene scene(TaviLanguage::en, [](CreditsViewsFakeStore &store) {
            store.connect(richProfile());
            store.setIsRefreshing(true);
            store.setIsSavingBudget(true);
        });
        QVERIFY2(scene->ready(), qPrintable(scene->error()));
        QVERIFY(scene.openWallet());
        QVERIFY(scene->click(QStringLiteral("editorHeader")));
        QVERIFY(scene->shown(QStringLiteral("refreshSpinner")));
        QVERIFY(!scene->find(QStringLiteral("refreshButton"))->isEnabled());
        QVERIFY(!scene->find(QStringLiteral("saveCapsButton"))->isEnabled());
        QVERIFY(scene->settle());
        scene->saveScreenshot(QStringLiteral("wallet-busy-en"));
    }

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

QTEST_MAIN(tst_TaviCreditsViewsQml)
#include "tst_TaviCreditsViewsQml.moc"
