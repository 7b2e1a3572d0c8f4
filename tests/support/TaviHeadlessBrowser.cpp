/*
 * Drives a headless Chromium through chromedriver's WebDriver HTTP API on loopback. start() checks
 * the network, launches chromedriver with a home inside the temporary folder, waits for the port
 * it prints, then posts a new session. navigate, execute and evaluateJsonScript all go through
 * command(), which sends one request, waits for it in a nested event loop, and turns a WebDriver
 * error or network failure into m_error. Those calls need a successful start(), since they use
 * m_port and m_session. The destructor calls stop(), which deletes the session before ending
 * chromedriver.
 */
#include "TaviHeadlessBrowser.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <sys/prctl.h>

#include <csignal>

namespace {

// A bound for one WebDriver command (a first session on a busy machine takes a while), not an
// expected duration.
constexpr int commandBoundMs = 180000;

} // namespace

TaviHeadlessBrowser::TaviHeadlessBrowser()
{
    m_http.setProxy(QNetworkProxy::NoProxy);
}

TaviHeadlessBrowser::~TaviHeadlessBrowser()
{
    stop();
}

bool TaviHeadlessBrowser::onlyLoopback()
{
    // Interfaces that are down are ignored, so a host whose only up interface is loopback, or that
    // has none up at all, passes.
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        if (interface.flags().testFlag(QNetworkInterface::IsUp) && !interface.flags().testFlag(QNetworkInterface::IsLoopBack))
            return false;
    }
    return true;
}

bool TaviHeadlessBrowser::start()
{
    // Checked before anything is launched, so a failed check leaves no process behind.
    if (!onlyLoopback()) {
        m_error = QStringLiteral("refusing to start a browser outside a private loopback-only network namespace");
        return false;
    }
    const QString driver = QStandardPaths::findExecutable(QStringLiteral("chromedriver"));
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (driver.isEmpty() || chromium.isEmpty()) {
        m_error = QStringLiteral("chromium and chromium-driver are not installed (scripts/install-deps.sh)");
        return false;
    }
    if (!m_root.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // HOME and the XDG folders point into m_root, so the browser's config, cache and data stay in
    // the temporary folder and go away with it.
    const QString home = m_root.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    // Nor the test's session bus: nothing of the browser's starts outside this test.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    // Keeps the GTK accessibility bridge from starting in the browser.
    environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    m_driver.setProcessEnvironment(environment);
    // Merged so the port banner is found whichever stream chromedriver prints it on.
    m_driver.setProcessChannelMode(QProcess::MergedChannels);
    // chromedriver (and with it the browser) ends with this process.
    m_driver.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // Port 0 lets chromedriver choose a free port, which it reports in its output.
    m_driver.start(driver, {QStringLiteral("--port=0")});

    // "ChromeDriver was started successfully on port 40211."
    static const QRegularExpression started(QStringLiteral("started successfully on port (\\d+)"));
    // Output is accumulated across readyRead calls because the banner can arrive in several reads;
    // the whole text is matched again each time.
    QByteArray output;
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&m_driver, &QProcess::readyRead, &loop, [&] {
        output += m_driver.readAll();
        const QRegularExpressionMatch match = started.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            m_port = quint16(match.captured(1).toUInt());
            loop.quit();
        }
    });
    // The loop also ends when the process exits, fails or the bound runs out; m_port then stays 0,
    // which is what the check below tests.
    QObject::connect(&m_driver, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&m_driver, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    bound.start(commandBoundMs);
    // If the process is already not running, no signal may end the loop, and exec would wait for
    // the whole bound.
    if (m_driver.state() != QProcess::NotRunning)
        loop.exec();
    // The lambda captures locals by reference, so it must not fire on a later readyRead once
    // start() has returned.
    QObject::disconnect(&m_driver, nullptr, &loop, nullptr);
    if (m_port == 0) {
        m_error = QStringLiteral("chromedriver did not start: ") + QString::fromUtf8(output);
        return false;
    }

    // The user-data-dir inside m_root gives each run a new, empty profile.
    const QJsonArray arguments{
        QStringLiteral("--headless=new"),
        QStringLiteral("--no-sandbox"),
        QStringLiteral("--disable-gpu"),
        QStringLiteral("--disable-quic"),
        QStringLiteral("--no-first-run"),
        QStringLiteral("--disable-background-networking"),
        QStringLiteral("--disable-component-update"),
        QStringLiteral("--disable-sync"),
        QStringLiteral("--user-data-dir=") + m_root.filePath(QStringLiteral("profile")),
    };
    const QJsonObject chromeOptions{{QStringLiteral("binary"), chromium}, {QStringLiteral("args"), arguments}};
    const QJsonObject capabilities{
        {QStringLiteral("alwaysMatch"),
         QJsonObject{{QStringLiteral("browserName"), QStringLiteral("chrome")},
                     {QStringLiteral("goog:chromeOptions"), chromeOptions}}}};
    const std::optional<QJsonValue> session =
        command("POST", QStringLiteral("/session"), QJsonObject{{QStringLiteral("capabilities"), capabilities}});
    if (!session)
        return false;
    // The new-session answer's value object carries sessionId; an empty one means no usable
    // session.
    m_session = session->toObject().value(QStringLiteral("sessionId")).toString();
    if (m_session.isEmpty()) {
        m_error = QStringLiteral("no WebDriver session");
        return false;
    }
    return true;
}

bool TaviHeadlessBrowser::navigate(const QUrl &url)
{
    // WebDriver answers only after the page load, so a true result means the page has loaded.
    return command("POST", QStringLiteral("/session/") + m_session + QStringLiteral("/url"),
                   QJsonObject{{QStringLiteral("url"), url.toString(QUrl::FullyEncoded)}})
        .has_value();
}

std::optional<QJsonValue> TaviHeadlessBrowser::execute(const QString &body)
{
    return command("POST", QStringLiteral("/session/") + m_session + QStringLiteral("/execute/sync"),
                   QJsonObject{{QStringLiteral("script"), body}, {QStringLiteral("args"), QJsonArray()}});
}

QJsonObject TaviHeadlessBrowser::evaluateJsonScript(const QString &expression)
{
    // execute runs a function body, so the expression is prefixed with return. Its value must be
    // text, for example built with JSON.stringify.
    const std::optional<QJsonValue> value = execute(QStringLiteral("return ") + expression);
    if (!value)
        return {};
    if (!value->isString()) {
        m_error = QStringLiteral("the script's value is not a text");
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(value->toString().toUtf8());
    if (!document.isObject()) {
        m_error = QStringLiteral("the script's value is not a JSON object: ") + value->toString();
        return {};
    }
    return document.object();
}

std::optional<QJsonValue> TaviHeadlessBrowser::command(const QByteArray &method, const QString &path,
                                                       const std::optional<QJsonObject> &body)
{
    // Every command goes to loopback on the port read in start(); path already starts with its
    // slash.
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)));
    // Aborts the request when no data moves for the bound, so a stuck chromedriver cannot hang the
    // test.
    request.setTransferTimeout(commandBoundMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json; charset=utf-8"));
    // With no body, as for DELETE, an empty payload is sent.
    const QByteArray data = body ? QJsonDocument(*body).toJson(QJsonDocument::Compact) : QByteArray();
    QNetworkReply *reply = m_http.sendCustomRequest(request, method, data);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The nested loop runs other events while waiting, so test servers in this thread can still
    // answer the browser.
    if (!reply->isFinished())
        loop.exec();
    const QByteArray answer = reply->readAll();
    const QNetworkReply::NetworkError networkError = reply->error();
    const QString networkText = reply->errorString();
    reply->deleteLater();

    // The WebDriver error body is checked before the network error because an error answer also
    // carries an HTTP error status. Checking in this order reports WebDriver's own error and
    // message instead of the generic HTTP text.
    const QJsonValue value = QJsonDocument::fromJson(answer).object().value(QStringLiteral("value"));
    // A WebDriver error answers {"value": {"error", "message", "stacktrace"}}.
    if (value.isObject() && value.toObject().contains(QStringLiteral("error"))) {
        m_error = value.toObject().value(QStringLiteral("error")).toString() + QStringLiteral(": ")
                  + value.toObject().value(QStringLiteral("message")).toString();
        return std::nullopt;
    }
    if (networkError != QNetworkReply::NoError) {
        m_error = QStringLiteral("WebDriver ") + path + QStringLiteral(": ") + networkText;
        return std::nullopt;
    }
    return value;
}

void TaviHeadlessBrowser::stop()
{
    // The session is deleted first so chromedriver closes the browser itself. Clearing it keeps a
    // second stop() from sending the DELETE again.
    if (!m_session.isEmpty()) {
        command("DELETE", QStringLiteral("/session/") + m_session);
        m_session.clear();
    }
    if (m_driver.state() != QProcess::NotRunning) {
        // SIGTERM first, with up to 30 s to exit, then SIGKILL.
        m_driver.terminate();
        if (!m_driver.waitForFinished(30000)) {
            m_driver.kill();
            m_driver.waitForFinished(30000);
        }
    }
}
