#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <optional>

// Debian's headless Chromium, driven through chromedriver (WebDriver: HTTP and JSON on
// 127.0.0.1), for tests that run page scripts in a real browser: open a session, load a page,
// run a script and read its value.
//
// Start it only inside a private network namespace where nothing but loopback exists
// (tests/support/run-in-private-network.sh; `onlyLoopback()` checks it): the browser then reaches
// nothing beyond this machine. It runs with a new empty profile and home in a temporary folder,
// with background networking, updates, sync and QUIC off.
//
//   TaviHeadlessBrowser browser;
//   QVERIFY2(browser.start(), qPrintable(browser.error()));
//   QVERIFY(browser.navigate(server.url("/page.html")));
//   const QJsonValue title = browser.execute("return document.title");
class TaviHeadlessBrowser
{
public:
    TaviHeadlessBrowser();
    // Ends the session (and so the browser) and stops chromedriver.
    ~TaviHeadlessBrowser();

    TaviHeadlessBrowser(const TaviHeadlessBrowser &) = delete;
    TaviHeadlessBrowser &operator=(const TaviHeadlessBrowser &) = delete;

    // True when every network interface that is up is a loopback one.
    static bool onlyLoopback();

    // Starts chromedriver and opens a browser session; false with error() when it cannot.
    bool start();
    QString error() const { return m_error; }

    // Loads the page and waits until it has loaded.
    bool navigate(const QUrl &url);
    // Runs `body` as a function body in the page (so it says `return ...`) and gives its value;
    // nothing, with error(), when the script threw or WebDriver failed.
    std::optional<QJsonValue> execute(const QString &body);
    // Evaluates a page-script expression whose value is a JSON text, and reads that object.
    // An empty object (and error()) when it is not one.
    QJsonObject evaluateJsonScript(const QString &expression);

private:
    std::optional<QJsonValue> command(const QByteArray &method, const QString &path,
                                      const std::optional<QJsonObject> &body = std::nullopt);
    void stop();

    QTemporaryDir m_root;
    QProcess m_driver;
    QNetworkAccessManager m_http;
    quint16 m_port = 0;
    QString m_session;
    QString m_error;
};
