// The pill and its wallet in a small host window over the real credits store and a loopback
// gateway: a pasted connection code connects the account and the wallet shows its balance; Sign
// Out takes it back to the sign-in group. In English and Turkish. An error page from the gateway
// shows in the error row as written.
#include "CreditsTestGateway.h"
#include "CreditsViewsHost.h"
#include "DesignViewsOutsideText.h"
#include "QuillonQmlScene.h"
#include "TaviKit/Credits/TaviCreditsAccountStore.h"
#include "TaviKit/Design/Credits/TaviCreditsHeaderPillPresenter.h"

#include <QQuickItem>
#include <QTest>

#include <memory>

using Reply = TaviScriptedHttpServer::Reply;

namespace {

// available_micros 42500000 divided by credit_unit_micros 1000000 is 42.5. The rows expect this as
// 42.5 cr or 42,5 kr, and as ≈ $42.50.
const QByteArray profileJson = R"({"user_id":"u","email":"e2e@example.org","available_micros":42500000,)"
                               R"("credit_unit_micros":1000000,"portal_url":"https://portal.test"})";
const QByteArray modelsJson = R"({"credit_unit_micros":1000,"providers":[],"aliases":[]})";

} // namespace

class tst_TaviCreditsWalletEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the test functions, so each store below is built under the application name
    // Quillon.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Quillon")); }

    void connectionCodeThenSignOut_data()
    {
        QTest::addColumn<TaviLanguage>("language");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("pill");
        // Per language: the balance as the pill and card write it, and the pill's signed-out
        // label.
        QTest::newRow("en") << TaviLanguage(TaviLanguage::en) << "42.5 cr" << "Credits";
        QTest::newRow("tr") << TaviLanguage(TaviLanguage::tr) << "42,5 kr" << "Kredi";
    }

    void connectionCodeThenSignOut()
    {
        QFETCH(TaviLanguage, language);
        QFETCH(QString, balance);
        QFETCH(QString, pill);
        QList<QUrl> opened;
        // Every URL the store asks to open is collected; the connection-code path must open none.
        CreditsTestGateway gateway({.openURL = [&opened](const QUrl &url) { opened << url; }});
        gateway.gateway.setReply("GET", "/v1/me", Reply::json(200, profileJson));
        gateway.gateway.setReply("GET", "/v1/ai/models", Reply::json(200, modelsJson));
        // Logout answers 204 with no body.
        gateway.gateway.setReply("POST", "/v1/logout", {.status = 204});
        // The real store over the gateway's manager, the same manager whose saved token is checked
        // after sign-out.
        TaviCreditsAccountStore store(*gateway.manager);
        TaviCreditsHeaderPillPresenter presenter(store, QColor(56, 232, 255));
        presenter.setLanguageOverride(language);
        QuillonQmlScene scene(creditsPillHostDocument(), {{"presenter", QVariant::fromValue(&presenter)}}, creditsHostSize);
        QVERIFY2(scene.ready(), qPrintable(scene.error()));
        // A missing item counts as not shown.
        const auto shown = [&scene](const char *name) {
            QQuickItem *item = scene.find(QString::fromLatin1(name));
            return item && item->isVisible();
        };
        const auto text = [&scene](const char *name) { return scene.find(QString::fromLatin1(name))->property("text").toString(); };
        QCOMPARE(text("pillLabel"), pill);

        QVERIFY(scene.click(QStringLiteral("pill")));
        QTRY_VERIFY(shown("walletPopover"));
        QVERIFY(shown("explanationText"));
        QVERIFY(scene.click(QStringLiteral("otherOptionsRow")));
        QVERIFY(scene.click(QStringLiteral("connectionCodeButton")));
        QVERIFY(scene.click(QStringLiteral("connectionCodeField")));
        // Typed key by key into the focused field, spaces included.
        for (const char c : QByteArray(" brm_e2e_token "))
            QTest::keyClick(&scene.window(), c);
        QVERIFY(scene.click(QStringLiteral("saveConnectionCodeButton")));

        QTRY_VERIFY(shown("balanceCard"));
        QCOMPARE(text("balanceText"), balance);
        QCOMPARE(text("dollarText"), QStringLiteral("≈ $42.50"));
        // Once connected, the pill's label becomes the balance itself.
        QCOMPARE(text("pillLabel"), balance);
        // The gateway receives the code as a bearer token, without the typed spaces.
        QCOMPARE(gateway.gateway.lastRequest("/v1/me").header("Authorization"), QByteArray("Bearer brm_e2e_token"));
        QVERIFY(shown("switchAccountRow") && !shown("signInControls"));
        QVERIFY(scene.settle());
        scene.saveScreenshot(QStringLiteral("e2e-connected-") + language.rawValue());

        QVERIFY(scene.click(QStringLiteral("signOutButton")));
        QTRY_VERIFY(shown("explanationText"));
        QVERIFY(!shown("balanceCard"));
        QCOMPARE(text("pillLabel"), pill);
        // Sign Out sends exactly one logout request and leaves no saved token.
        QCOMPARE(gateway.gateway.requests("/v1/logout").size(), 1);
        QVERIFY(!gateway.manager->savedToken());
        QVERIFY(scene.settle());
        scene.saveScreenshot(QStringLiteral("e2e-signed-out-") + language.rawValue());
        QVERIFY(opened.isEmpty());
    }

    // An HTML page in place of the gateway's answer (the gateway's own, or a proxy's on the way)
    // becomes the error text: the error row shows it as written and fetches nothing it names.
    void gatewayErrorPageShownAsWritten()
    {
        DesignViewsOutsideText outside;
        QVERIFY(outside.listening());
        // The outside marker sits inside an HTML error page, so the whole page is text from
        // outside.
        const QString page = QStringLiteral("<html><body><h1>502 Bad Gateway</h1>") + outside.markup(QStringLiteral("gateway"))
                             + QStringLiteral("</body></html>");
        CreditsTestGateway gateway;
        // A 502 answer with a text/html body in place of the profile JSON.
        gateway.gateway.setReply("GET", "/v1/me", Reply::text(502, page.toUtf8(), "text/html"));
        TaviCreditsAccountStore store(*gateway.manager);
        TaviCreditsHeaderPillPresenter presenter(store, QColor(56, 232, 255));
        presenter.setLanguageOverride(TaviLanguage::en);
        QuillonQmlScene scene(creditsPillHostDocument(), {{"presenter", QVariant::fromValue(&presenter)}}, creditsHostSize);
        QVERIFY2(scene.ready(), qPrintable(scene.error()));
        QVERIFY(scene.click(QStringLiteral("pill")));
        QTRY_VERIFY(scene.shown(QStringLiteral("walletPopover")));
        QVERIFY(scene.click(QStringLiteral("otherOptionsRow")));
        QVERIFY(scene.click(QStringLiteral("connectionCodeButton")));
        QVERIFY(scene.click(QStringLiteral("connectionCodeField")));
        for (const char c : QByteArray("brm_e2e_token"))
            QTest::keyClick(&scene.window(), c);
        QVERIFY(scene.click(QStringLiteral("saveConnectionCodeButton")));

        QTRY_VERIFY(scene.shown(QStringLiteral("errorRow")));
        // The store's error is the status prefix followed by the whole page body, unchanged.
        QCOMPARE(store.lastError(), std::optional<QString>(QStringLiteral("HTTP 502: ") + page));
        QCOMPARE(outside.fetched(scene).join(u' '), QString());
        QCOMPARE(DesignViewsOutsideText::problem(scene, QStringLiteral("HTTP 502: ") + page, QStringLiteral("errorRow")),
                 QString());
        QVERIFY(scene.settle());
        scene.saveScreenshot(QStringLiteral("e2e-gateway-error-page-en"));
    }
};

QTEST_MAIN(tst_TaviCreditsWalletEndToEnd)
#include "tst_TaviCreditsWalletEndToEnd.moc"
