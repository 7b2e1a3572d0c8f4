// A desktop program's browser opener: the headless kit's pages (the credits sign-in's connect
// page, the portal's pages) reach QDesktopServices once the launcher has installed it. A URL
// handler records them, so no browser is ever started; the test plays the browser that the
// portal sends back to the loopback listener.
#include "CreditsTestBrowser.h"
#include "CreditsTestGateway.h"
#include "DesignViewsUrlRecorder.h"
#include "TaviKit/Credits/TaviCreditsAccountStore.h"
#include "TaviKit/Design/App/TaviAppKitLauncher.h"
#include "TaviKit/Platform/TaviURLOpener.h"

#include <QDesktopServices>
#include <QTest>

#include <memory>

using Reply = TaviScriptedHttpServer::Reply;
namespace Browser = CreditsTestBrowser;

// The recorder is registered for http and https in initTestCase, so every page the kit opens lands
// in m_browser.urls instead of a browser.
class tst_TaviDesktopBrowserOpener : public QObject
{
    Q_OBJECT
    DesignViewsUrlRecorder m_browser;

private Q_SLOTS:
    void initTestCase()
    {
        for (const char *scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_browser, "open");
        // Installed after the URL handlers, so the kit's opener reaches QDesktopServices and
        // thereby the recorder.
        TaviAppKitLauncher::installBrowserOpener();
    }
    void cleanupTestCase()
    {
        // Empties the kit's opener before the handlers are removed.
        TaviURLOpener::install({});
        for (const char *scheme : {"http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // Runs before each test, so every test counts only the pages it opened.
    void init() { m_browser.urls.clear(); }

    void storeSignsInThroughTheDesktopBrowser()
    {
        CreditsTestGateway gateway; // a manager without an opener of its own
        gateway.gateway.setReply("GET", "/v1/me", Reply::json(200, R"({"available_micros":5000000})"));
        gateway.gateway.setReply("GET", "/v1/ai/models",
                                 Reply::json(200, R"({"credit_unit_micros":1000,"providers":[],"aliases":[]})"));
        Browser::serveConnectToken(gateway.gateway, m_browser.urls, "issued", "desk-tok");
        TaviCreditsAccountStore store(*gateway.manager);

        // Sign-in opens exactly one page. Its query supplies the loopback callback port and target
        // used below.
        store.startOneClickSignIn();
        QCOMPARE(m_browser.urls.size(), 1);
        const QUrl page = m_browser.urls.first();
        QCOMPARE(page.adjusted(QUrl::RemoveQuery),
                 QUrl(TaviCreditsAccountManager::defaultPortalURL() + QStringLiteral("/baglan")));
        // Plays the browser that the portal sends back to the listener, passing "issued".
        QCOMPARE(Browser::get(Browser::callbackPort(page), Browser::callbackTarget(page, "issued")).status, 200);
        // Sign-in finishes asynchronously after the callback, hence the retrying check.
        QTRY_VERIFY(!store.isSigningIn());
        QVERIFY(store.isSignedIn());
        QCOMPARE(store.profile()->availableMicros, 5000000);
        QVERIFY(!store.lastError());
        // The loopback listener stops after its single callback.
        QVERIFY(Browser::isClosed(Browser::callbackPort(page)));

        store.openTopUpPage(TaviLanguage::tr);
        // Compared whole, so the top-up page carries no query.
        QCOMPARE(m_browser.urls.last(), QUrl(TaviCreditsAccountManager::defaultPortalURL() + QStringLiteral("/kredi")));
    }

    void anOpenerAlreadyInstalledIsKept()
    {
        QList<QUrl> own;
        // An opener installed beforehand must be kept: URLs go to it and the recorder sees
        // nothing.
        TaviURLOpener::install([&own](const QUrl &url) { own << url; });
        TaviAppKitLauncher::installBrowserOpener();
        TaviURLOpener::open(QUrl(QStringLiteral("https://portal.test/x")));
        QCOMPARE(own, QList<QUrl>{QUrl(QStringLiteral("https://portal.test/x"))});
        QVERIFY(m_browser.urls.isEmpty());

        // An empty opener counts as none, so installBrowserOpener then installs the desktop path
        // again.
        TaviURLOpener::install({});
        TaviAppKitLauncher::installBrowserOpener();
        TaviURLOpener::open(QUrl(QStringLiteral("https://portal.test/y")));
        QCOMPARE(m_browser.urls, QList<QUrl>{QUrl(QStringLiteral("https://portal.test/y"))});
    }
};

QTEST_MAIN(tst_TaviDesktopBrowserOpener)
#include "tst_TaviDesktopBrowserOpener.moc"
