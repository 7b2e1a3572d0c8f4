#pragma once

#include "TaviKit/Agent/TaviAgentBrowserBridgeError.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;

// The kit's client of the local HTTP API of the suite's agent browser, Wendmark: it tells
// whether Wendmark runs, sends authenticated JSON requests to it on 127.0.0.1, looks a page up
// in a throw-away profile and returns its text, and asks Wendmark to show a link.
//
// Authentication is the token in Wendmark's token file (`tokenFileURL()`), read afresh for every
// request, on a thread of the global pool. The token goes only to a listener of this process's own
// user: before each authenticated request the bridge checks who listens on the API port for
// 127.0.0.1 and refuses (403) when another user does. It never follows a redirect and never uses
// a proxy. Every request goes out once (TaviHttpRequests::send).
//
// Operations are coroutines on the thread the bridge lives in (for `shared()`, the application's
// main thread); several may be in flight at once. Errors are TaviAgentBrowserBridgeError:
// codes 401, 400, 403, 502 or the answer's status in the domain "TaviAgentBrowserBridge", or the
// network layer's error as it came. A lookup's release outlives the bridge object if need be:
// the bridge's connection state is shared with every request still in flight.
class TaviAgentBrowserBridge : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultPort = 47891;

    struct Health {
        bool running = false;
        std::optional<QString> version{};
        bool operator==(const Health &) const = default;
    };

    // The process-wide bridge on the default port and home folder, made on first use (from any
    // thread, once); it lives on the application's thread for the whole process.
    static TaviAgentBrowserBridge &shared();
    // The user's home folder + ".wendmark".
    static QUrl defaultBaseDirectoryURL();

    // An absent base folder means the default one.
    explicit TaviAgentBrowserBridge(int port = defaultPort, const std::optional<QUrl> &baseDirectoryURL = std::nullopt,
                                    QObject *parent = nullptr);
    ~TaviAgentBrowserBridge() override;

    int port() const;
    QUrl baseDirectoryURL() const;
    // The base folder + "token".
    QUrl tokenFileURL() const;

    // The token file as UTF-8, trimmed at both ends, when it has at least 16 characters and no
    // control characters; else nothing. Only a regular file of this user that group and others
    // cannot write, of at most 4 KiB, opened without following a link and without waiting
    // (TaviOwnFile), counts; another is named in the log with the reason.
    std::optional<QString> readToken() const;

    // GET /api/health without authorisation, 1.5 s. Running only for status 200 with a JSON
    // object whose "ok" is the boolean true. Never fails.
    QCoro::Task<Health> checkHealth();

    // An authenticated request to `path` ("/" is put in front when missing): Bearer token,
    // "Content-Type: application/json" with every method, the body as compact JSON unless the
    // method is "GET". Returns the answer's JSON object (an empty one when the body is none)
    // for a status in 200...299; throws otherwise.
    QCoro::Task<QJsonObject> call(QString path, QString method, std::optional<QJsonObject> body, double timeoutSeconds);

    // Opens an http(s) page in a throw-away profile and returns its compact text. Once the open
    // request succeeded, one release of the profile is sent afterwards, not awaited, however the
    // lookup ends. Any other URL fails with code 400 before any request.
    QCoro::Task<QString> ephemeralWebLookup(QString url, QString agentId);

    // Asks a running Wendmark to open an http(s) link, then releases the agent. True once the
    // open request succeeded; false for any failure and for URLs that are not http or https.
    QCoro::Task<bool> openExternalLink(QString url, QString agentId, bool bringToFront);

    // Whether a page URL may be handed to Wendmark: http or https with a host.
    static bool isWebPageURL(const QString &url);

private:
    struct Core;
    static QCoro::Task<QJsonObject> send(std::shared_ptr<Core> core, QString path, QString method,
                                         std::optional<QJsonObject> body, double timeoutSeconds);
    static QCoro::Task<> releaseLater(std::shared_ptr<Core> core, QString agentId);

    std::shared_ptr<Core> m_core;
};
