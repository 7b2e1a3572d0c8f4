// The agent browser bridge against a scripted Wendmark on 127.0.0.1, with its token file in a
// temporary folder.
#include "TaviKit/Agent/TaviAgentBrowserBridge.h"
#include "TaviKit/Agent/TaviLoopbackListeners.h"
#include "TaviKit/Utilities/TaviWaitFor.h"

#include "QuillonTestEnvironment.h"
#include "TaviScriptedHttpServer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <thread>
#include <vector>

using Reply = TaviScriptedHttpServer::Reply;

namespace {

// The token init writes for every test: 19 characters, over the 16-character minimum the readToken
// rows expect, so successful calls send "Bearer " followed by it.
const QByteArray goodToken = "wm-0123456789abcdef";

// Parses bodies for comparison. QJsonObject equality ignores key order, and JSON that is invalid
// or not an object gives an empty object, which is what the rows expecting QJsonObject() compare
// against.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Runs the task to the end on the calling thread through taviWaitFor. It returns the bridge error
// the task threw, or nullopt when the task finished normally; any result is dropped, and other
// exception types pass through.
template<typename T>
std::optional<TaviAgentBrowserBridgeError> failureOf(QCoro::Task<T> task)
{
    try {
        taviWaitFor(std::move(task));
    } catch (const TaviAgentBrowserBridgeError &error) {
        return error;
    }
    return std::nullopt;
}

// A listener on 127.0.0.1 in a child process that runs as another user. It hands everything the
// first connection it accepts sends over a pipe, then ends.
class ForeignListener
{
public:
    // The child is killed and reaped only while m_pid is still set; probeAndCollect sets it to -1
    // after its own waitpid, so a reaped child is never waited on twice.
    ~ForeignListener()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_data >= 0)
            ::close(m_data);
    }

    // Uses two pipes made before the fork so both processes hold them: one carries the port the
    // child's kernel picked, the other carries every byte the child's single connection receives.
    // Returns true only once the port has arrived.
    bool start(uid_t uid, gid_t gid)
    {
        int portPipe[2];
        int dataPipe[2];
        // Both pipes must exist before fork(), since the child can only inherit descriptors that
        // already exist.
        if (::pipe(portPipe) != 0 || ::pipe(dataPipe) != 0)
            return false;
        // In the child fork() returns 0; in the parent it returns the child's pid, or -1 when no
        // child was made, which start() reports as failure below.
        m_pid = ::fork();
        // Child branch. Each failing step exits with its own status so the child never returns
        // into the test code.
        if (m_pid == 0) {
            // Only async-signal-safe calls from here on.
            ::close(portPipe[0]);
            ::close(dataPipe[0]);
            // Supplementary groups and the gid are dropped before the uid, because once the
            // process is no longer root it can no longer change its groups.
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(2);
            // The address is zero-initialised, so the port is 0 and the kernel picks a free one on
            // 127.0.0.1.
            const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            // getsockname overwrites `address` with the bound address, which is the only way to
            // learn the port the kernel chose.
            socklen_t length = sizeof address;
            if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
                || ::listen(listener, 4) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
                ::_exit(3);
            // Converted to host order and written as raw bytes; the parent reads the same two
            // bytes on the same machine.
            const quint16 port = ntohs(address.sin_port);
            // listen() has already run, so once the parent reads the port it can connect at once
            // without racing the child.
            if (::write(portPipe[1], &port, sizeof port) != sizeof port)
                ::_exit(4);
            ::close(portPipe[1]);
            // Accepts exactly one connection. The loop forwards until the peer closes (read
            // returns 0) or fails, and is skipped entirely if accept failed.
            const int connection = ::accept(listener, nullptr, nullptr);
            char buffer[4096];
            ssize_t n;
            while (connection >= 0 && (n = ::read(connection, buffer, sizeof buffer)) > 0) {
                // A short write to the pipe would lose bytes, so it ends the child with its own
                // status instead.
                if (::write(dataPipe[1], buffer, size_t(n)) != n)
                    ::_exit(5);
            }
            ::_exit(0);
        }
        ::close(portPipe[1]);
        ::close(dataPipe[1]);
        // The parent keeps only the read end of the data pipe. Its write end was closed just
        // above, so a read on m_data reaches end of file once the child exits and closes the last
        // write end.
        m_data = dataPipe[0];
        // Blocks until the child sends the port. If the child exits first (for example status 2 or
        // 3), read returns 0 and start fails.
        const bool started = m_pid > 0 && ::read(portPipe[0], &m_port, sizeof m_port) == sizeof m_port;
        ::close(portPipe[0]);
        return started;
    }

    // Only meaningful after start() has returned true; it stays 0 otherwise.
    quint16 port() const { return m_port; }

    // Connects, sends `probe` and returns all the listener received (it ends after one connection).
    QByteArray probeAndCollect(const QByteArray &probe)
    {
        // Closing the socket right after writing lets the child's read loop see end of file and
        // exit. After that, reading the data pipe to its end collects exactly what this connection
        // delivered.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(m_port);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            return "(connect failed)";
        // The write's result is not checked: a short write shows up as collected bytes that differ
        // from the probe.
        [[maybe_unused]] const ssize_t written = ::write(fd, probe.constData(), size_t(probe.size()));
        ::close(fd);
        QByteArray received;
        char buffer[4096];
        ssize_t n;
        // Ends only when the child has exited and closed the pipe's last write end, so this also
        // waits for the child.
        while ((n = ::read(m_data, buffer, sizeof buffer)) > 0)
            received.append(buffer, n);
        ::waitpid(m_pid, nullptr, 0);
        // Marks the child as reaped so the destructor neither kills nor waits on a pid that may
        // have been reused.
        m_pid = -1;
        return received;
    }

private:
    // -1 means no child to kill or reap.
    pid_t m_pid = -1;
    // -1 means no data pipe is open.
    int m_data = -1;
    quint16 m_port = 0;
};

} // namespace

class TestTaviAgentBrowserBridge : public QObject
{
    Q_OBJECT

private:
    QuillonTestEnvironment m_env;
    // These are optionals so init() can build a new set for each test and cleanup() can destroy it
    // in a chosen order.
    std::optional<QTemporaryDir> m_home;
    std::optional<TaviScriptedHttpServer> m_server;
    std::optional<TaviAgentBrowserBridge> m_bridge;

    // The file is narrowed to owner read/write, because unsafeTokenFilesAreRefused shows that a
    // group-writable token file is refused. It is truncated so a shorter token fully replaces a
    // longer one.
    void writeToken(const QByteArray &contents)
    {
        QFile file(m_home->filePath(QStringLiteral("token")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        file.write(contents);
    }
    TaviScriptedHttpServer &server() { return *m_server; }
    TaviAgentBrowserBridge &bridge() { return *m_bridge; }

private Q_SLOTS:
    void init()
    {
        m_home.emplace();
        QVERIFY(m_home->isValid());
        m_server.emplace();
        QVERIFY(m_server->start());
        // The second argument is the folder that holds the token; locations() shows the bridge
        // reads the file named "token" inside it.
        m_bridge.emplace(m_server->port(), QUrl::fromLocalFile(m_home->path()));
        // The trailing newline is allowed, because readToken trims both ends.
        writeToken(goodToken + "\n");
    }

    // Teardown runs in reverse order of construction: the bridge goes before the server it talks
    // to, and the folder goes last.
    void cleanup()
    {
        m_bridge.reset();
        m_server.reset();
        m_home.reset();
    }

    // MARK: - Token

    void readToken_data()
    {
        // nullopt contents means the file init wrote is removed and not recreated.
        QTest::addColumn<std::optional<QByteArray>>("contents"); // nothing: no file
        QTest::addColumn<std::optional<QString>>("token");
        const QString sixteen = QStringLiteral("0123456789abcdef");
        // Exactly 16 characters is accepted, while the 15-character row is refused, so 16 is the
        // minimum.
        QTest::newRow("16 characters") << std::optional<QByteArray>("0123456789abcdef") << std::optional(sixteen);
        // Spaces, tabs, CR and LF at either end are trimmed before the length check.
        QTest::newRow("trimmed at both ends") << std::optional<QByteArray>(" \t0123456789abcdef\r\n\n")
                                              << std::optional(sixteen);
        QTest::newRow("15 characters and a line break") << std::optional<QByteArray>("0123456789abcde\n")
                                                        << std::optional<QString>();
        // Characters, not code units: e + combining acute is one.
        QTest::newRow("16 characters, 17 code units")
            << std::optional<QByteArray>("0123456789abcde" "e\xcc\x81")
            << std::optional(QStringLiteral("0123456789abcdee\u0301"));
        // Eight e-plus-combining-acute clusters are 16 UTF-16 code units but only 8 characters.
        // This is refused, so length is counted in characters, not code units.
        QTest::newRow("8 characters, 16 code units")
            << std::optional<QByteArray>(QStringLiteral("e\u0301").repeated(8).toUtf8()) << std::optional<QString>();
        QTest::newRow("no file") << std::optional<QByteArray>() << std::optional<QString>();
        // Bytes that are not valid UTF-8 make the whole token absent rather than being replaced.
        QTest::newRow("not UTF-8") << std::optional<QByteArray>("0123456789abcdef\xff\xfe") << std::optional<QString>();
        // Only the ends are trimmed; a line break inside the token makes it invalid.
        QTest::newRow("line break inside") << std::optional<QByteArray>("01234567\r\n89abcdef") << std::optional<QString>();
    }

    // Removes whatever init wrote, so each row sees only its own contents or no file at all.
    void readToken()
    {
        QFETCH(std::optional<QByteArray>, contents);
        QFETCH(std::optional<QString>, token);
        QFile::remove(m_home->filePath(QStringLiteral("token")));
        if (contents)
            writeToken(*contents);
        QCOMPARE(bridge().readToken(), token);
    }

    // Only a file nobody else can have written, that neither blocks nor floods the reader.
    void unsafeTokenFilesAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link to a good token") << "link";
        QTest::newRow("link to /dev/zero") << "device";
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("larger than 4 KiB") << "large";
        QTest::newRow("writable by the group") << "group";
    }
    // For every kind, the test expects readToken to give nothing and a call to fail with 401
    // before any request reaches the server.
    void unsafeTokenFilesAreRefused()
    {
        QFETCH(QString, kind);
        const QString path = m_home->filePath(QStringLiteral("token"));
        QFile::remove(path);
        // Both kinds are symbolic links. The "link" target is a good owner-only token, so that row
        // is refused for being a link, not for its contents.
        if (kind == "link" || kind == "device") {
            const QString target = kind == "device" ? QStringLiteral("/dev/zero") : m_home->filePath("real-token");
            if (kind == "link") {
                QFile real(target);
                QVERIFY(real.open(QIODevice::WriteOnly));
                real.write(goodToken);
                real.close();
                QVERIFY(real.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            }
            QVERIFY(QFile::link(target, path));
        } else if (kind == "fifo") {
            // Owner-only permissions, so only the file's type can make it unsafe.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "large") {
            // 19 token bytes plus 4096 spaces is 4115 bytes. Trimming would leave a valid token,
            // so the size limit has to apply before the contents are read.
            writeToken(goodToken + QByteArray(4096, ' '));
        } else {
            writeToken(goodToken);
            // Adds only the group-write bit to the owner-only file that writeToken made.
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::WriteGroup));
        }
        QCOMPARE(bridge().readToken(), std::optional<QString>());
        const auto error = failureOf(bridge().call(QStringLiteral("/api/agent/open"), QStringLiteral("POST"), std::nullopt, 5));
        QVERIFY(error);
        QCOMPARE(error->code(), 401);
        QCOMPARE(server().requestCount(), 0);
    }

    // The file changes between the two calls, and each request carries the token that was in the
    // file at its own call, so the bridge keeps no cached copy.
    void tokenIsReadAfreshForEveryCall()
    {
        server().setReply("/api/x", Reply::json(200, "{}"));
        writeToken("first-token-0123456789");
        taviWaitFor(bridge().call(QStringLiteral("/api/x"), QStringLiteral("POST"), std::nullopt, 5));
        writeToken("second-token-0123456789");
        taviWaitFor(bridge().call(QStringLiteral("/api/x"), QStringLiteral("POST"), std::nullopt, 5));
        QCOMPARE(server().requests().at(0).header("Authorization"), QByteArray("Bearer first-token-0123456789"));
        QCOMPARE(server().requests().at(1).header("Authorization"), QByteArray("Bearer second-token-0123456789"));
    }

    // A bridge built with a port and folder reports them back; the default constructor uses port
    // 47891 and a token file under the user's home directory.
    void locations()
    {
        QCOMPARE(bridge().port(), int(server().port()));
        QCOMPARE(bridge().tokenFileURL(), QUrl::fromLocalFile(m_home->filePath(QStringLiteral("token"))));
        const TaviAgentBrowserBridge byDefault;
        QCOMPARE(byDefault.port(), 47891);
        QCOMPARE(byDefault.tokenFileURL(), QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/.wendmark/token")));
    }

    // Eight threads race on the first call to shared(). The test expects all of them to get one
    // object, with thread affinity to the test's main thread even if a worker thread created it.
    void sharedIsMadeOnceFromAnyThread()
    {
        std::vector<TaviAgentBrowserBridge *> seen(8, nullptr);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&seen, i] { seen[i] = &TaviAgentBrowserBridge::shared(); });
        for (std::thread &thread : threads)
            thread.join();
        for (TaviAgentBrowserBridge *bridge : seen)
            QCOMPARE(bridge, &TaviAgentBrowserBridge::shared());
        TaviAgentBrowserBridge &shared = TaviAgentBrowserBridge::shared();
        QCOMPARE(shared.thread(), QThread::currentThread());
        QCOMPARE(shared.port(), 47891);
        QCOMPARE(shared.tokenFileURL(), QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/.wendmark/token")));
    }

    // MARK: - Authenticated calls

    void shortTokenFailsWithoutRequest()
    {
        // 15 characters after trimming: refused with 401 and a message naming the token file,
        // before any request.
        writeToken("0123456789abcde\n");
        const auto error = failureOf(bridge().call(QStringLiteral("/api/agent/open"), QStringLiteral("POST"), std::nullopt, 5));
        QVERIFY(error);
        QCOMPARE(error->domain(), QStringLiteral("TaviAgentBrowserBridge"));
        QCOMPARE(error->code(), 401);
        QCOMPARE(error->description(), QStringLiteral("Wendmark API token not found (~/.wendmark/token)."));
        QCOMPARE(server().requestCount(), 0);
    }

    // Three rules are checked: a missing leading slash is added, GET drops a given body, and no
    // body sends an empty one. Each request is expected to carry Content-Type application/json
    // even when it has no body.
    void requestAsSent_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("method");
        QTest::addColumn<std::optional<QJsonObject>>("body");
        QTest::addColumn<QByteArray>("sentPath");
        QTest::addColumn<QByteArray>("sentBody");
        // QJsonObject keeps keys sorted, so the compact serialisation of this object is exactly
        // the sentBody text compared byte for byte below.
        const QJsonObject body = object(R"({"agentId":"a1","n":2})");
        QTest::newRow("slash put in front") << QStringLiteral("api/agent/open") << QStringLiteral("POST")
                                            << std::optional(body) << QByteArray("/api/agent/open")
                                            << QByteArray(R"({"agentId":"a1","n":2})");
        QTest::newRow("GET sends no body") << QStringLiteral("/api/agent/list") << QStringLiteral("GET")
                                           << std::optional(body) << QByteArray("/api/agent/list") << QByteArray();
        QTest::newRow("no body") << QStringLiteral("/api/agent/close") << QStringLiteral("DELETE")
                                 << std::optional<QJsonObject>() << QByteArray("/api/agent/close") << QByteArray();
    }

    void requestAsSent()
    {
        QFETCH(QString, path);
        QFETCH(QString, method);
        QFETCH(std::optional<QJsonObject>, body);
        QFETCH(QByteArray, sentPath);
        QFETCH(QByteArray, sentBody);
        server().setReply(sentPath, Reply::json(200, R"({"ok":true})"));
        const QJsonObject answer = taviWaitFor(bridge().call(path, method, body, 5));
        QCOMPARE(answer, object(R"({"ok":true})"));
        // Exactly one request, so nothing is sent twice.
        QCOMPARE(server().requestCount(), 1);
        const TaviScriptedHttpServer::Request request = server().lastRequest();
        QCOMPARE(request.method, method.toUtf8());
        QCOMPARE(request.target, sentPath);
        // The header value is built from the same token init wrote, after trimming its newline.
        QCOMPARE(request.header("Authorization"), "Bearer " + goodToken);
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.body, sentBody);
    }

    // code 0 means success. Any 2xx gives the body when it is an object and an empty object
    // otherwise. Other statuses become a bridge error whose code is the status and whose
    // description is the body's "error" string, or "HTTP <status>" when there is none.
    void answers_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QJsonObject>("result");
        QTest::addColumn<int>("code"); // 0: succeeds
        QTest::addColumn<QString>("description");
        QTest::newRow("2xx, empty body") << Reply{.status = 200} << QJsonObject() << 0 << QString();
        QTest::newRow("2xx, array") << Reply::json(200, "[1,2]") << QJsonObject() << 0 << QString();
        QTest::newRow("2xx, not JSON") << Reply::text(201, "fine") << QJsonObject() << 0 << QString();
        QTest::newRow("2xx, object") << Reply::json(202, R"({"id":"x","n":[1]})") << object(R"({"id":"x","n":[1]})") << 0
                                     << QString();
        QTest::newRow("404 with error") << Reply::json(404, R"({"error":"Agent not found"})") << QJsonObject() << 404
                                        << QStringLiteral("Agent not found");
        QTest::newRow("500, empty body") << Reply{.status = 500} << QJsonObject() << 500 << QStringLiteral("HTTP 500");
        // An "error" value that is not a string falls back to the "HTTP <status>" form.
        QTest::newRow("409, error not text") << Reply::json(409, R"({"error":{"why":"busy"}})") << QJsonObject() << 409
                                             << QStringLiteral("HTTP 409");
        // Qt files these statuses under protocol and proxy errors; they are answers all the same.
        QTest::newRow("400 with error") << Reply::json(400, R"({"error":"Missing agentId"})") << QJsonObject() << 400
                                        << QStringLiteral("Missing agentId");
        QTest::newRow("407") << Reply{.status = 407} << QJsonObject() << 407 << QStringLiteral("HTTP 407");
        QTest::newRow("418") << Reply{.status = 418} << QJsonObject() << 418 << QStringLiteral("HTTP 418");
        QTest::newRow("401 from Wendmark") << Reply::json(401, R"({"error":"Bad token"})") << QJsonObject() << 401
                                           << QStringLiteral("Bad token");
        // Never followed: the token stays with the listener that was checked.
        QTest::newRow("redirect")
            << Reply{.status = 307}.withHeader("Location", "http://127.0.0.1:1/elsewhere") << QJsonObject() << 307
            << QStringLiteral("HTTP 307");
    }

    // Catches the error directly instead of using failureOf, because successful rows need the
    // returned object.
    void answers()
    {
        QFETCH(Reply, reply);
        QFETCH(QJsonObject, result);
        QFETCH(int, code);
        QFETCH(QString, description);
        server().setReply("/api/agent/snapshot", reply);
        QJsonObject answer;
        std::optional<TaviAgentBrowserBridgeError> error;
        try {
            answer = taviWaitFor(bridge().call(QStringLiteral("/api/agent/snapshot"), QStringLiteral("POST"), QJsonObject(), 5));
        } catch (const TaviAgentBrowserBridgeError &e) {
            error = e;
        }
        // One request for every row, including the redirect, so failures are not retried and
        // Location is not followed.
        QCOMPARE(server().requestCount(), 1);
        if (code == 0) {
            QVERIFY2(!error, error ? error->what() : "");
            QCOMPARE(answer, result);
            return;
        }
        QVERIFY(error);
        QCOMPARE(error->domain(), QStringLiteral("TaviAgentBrowserBridge"));
        QCOMPARE(error->code(), code);
        QCOMPARE(error->description(), description);
    }

    // The space makes the path invalid; this is refused with 400 before anything is sent.
    void invalidPathFailsWithoutRequest()
    {
        const auto error = failureOf(bridge().call(QStringLiteral("/api/agent open"), QStringLiteral("POST"), std::nullopt, 5));
        QVERIFY(error);
        QCOMPARE(error->code(), 400);
        QCOMPARE(error->description(), QStringLiteral("Invalid Wendmark endpoint path."));
        QCOMPARE(server().requestCount(), 0);
    }

    // These failures keep the QNetworkReply domain, and the code is Qt's NetworkError value. This
    // differs from HTTP answers, which use the bridge domain.
    void transportErrorsPassUnchanged_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<int>("networkError");
        QTest::newRow("refused") << true << Reply() << int(QNetworkReply::ConnectionRefusedError);
        QTest::newRow("no answer within the timeout") << false << Reply::silence()
                                                      << int(QNetworkReply::OperationCanceledError);
        QTest::newRow("body broken off") << false << Reply{.body = "{\"a\":1}", .closeAfterBodyBytes = 3}
                                         << int(QNetworkReply::RemoteHostClosedError);
        QTest::newRow("closed without an answer") << false << Reply::hangingUp()
                                                  << int(QNetworkReply::RemoteHostClosedError);
    }

    void transportErrorsPassUnchanged()
    {
        QFETCH(bool, refused);
        QFETCH(Reply, reply);
        QFETCH(int, networkError);
        // Points at a port where connections are refused. It is built for every row but used only
        // in the refused row.
        TaviAgentBrowserBridge refusedBridge(TaviScriptedHttpServer::refusedUrl().port(), QUrl::fromLocalFile(m_home->path()));
        TaviAgentBrowserBridge &target = refused ? refusedBridge : bridge();
        server().setReply("/api/agent/open", reply);
        const auto error = failureOf(target.call(QStringLiteral("/api/agent/open"), QStringLiteral("POST"), QJsonObject(), 0.3));
        QVERIFY(error);
        QCOMPARE(error->domain(), QStringLiteral("QNetworkReply"));
        QCOMPARE(error->code(), networkError);
        QVERIFY(!error->description().isEmpty());
        // Sent once, whatever happened to it.
        QCOMPARE(server().requestCount(), refused ? 0 : 1);
    }

    // Bytes that are not an HTTP answer arrive as a transport error, not as a bridge error.
    void notHttp()
    {
        server().setReply("/api/agent/open", Reply::notHttp());
        const auto error = failureOf(bridge().call(QStringLiteral("/api/agent/open"), QStringLiteral("POST"), QJsonObject(), 5));
        QVERIFY(error);
        // Qt takes bytes that are no HTTP answer for a connection closed early; the request is not
        // sent again.
        QCOMPARE(error->domain(), QStringLiteral("QNetworkReply"));
        QCOMPARE(error->code(), int(QNetworkReply::RemoteHostClosedError));
        QCOMPARE(server().requestCount(), 1);
    }

    // MARK: - Listener of another user

    void tokenNeverReachesAnotherUsersListener()
    {
        // Starting a child that switches to another uid needs root, so the test is skipped
        // otherwise.
        if (::geteuid() != 0)
            QSKIP("running a listener as another user needs root");
        const passwd *nobody = ::getpwnam("nobody");
        QVERIFY(nobody);
        ForeignListener listener;
        QVERIFY(listener.start(nobody->pw_uid, nobody->pw_gid));
        // The table may not show the new listener at once. value_or turns a failed read into an
        // empty list, so QTRY keeps polling until the owner appears or the timeout passes.
        QTRY_VERIFY(TaviLoopbackListeners::owners(listener.port()).value_or(QList<uint>()).contains(nobody->pw_uid));

        // Same folder and token as the other tests; only the port's owner differs.
        TaviAgentBrowserBridge foreign(listener.port(), QUrl::fromLocalFile(m_home->path()));
        const auto error = failureOf(foreign.call(QStringLiteral("/api/agent/open"), QStringLiteral("POST"), QJsonObject(), 5));
        QVERIFY(error);
        QCOMPARE(error->domain(), QStringLiteral("TaviAgentBrowserBridge"));
        // 403 comes before any bytes are sent, which the probe check below confirms.
        QCOMPARE(error->code(), 403);
        QCOMPARE(error->description(), QStringLiteral("Wendmark API port is held by another user."));
        // The lookup is refused with the same code, so its open request never goes out either.
        const auto lookup = failureOf(foreign.ephemeralWebLookup(QStringLiteral("https://example.org/"), QStringLiteral("a1")));
        QVERIFY(lookup);
        QCOMPARE(lookup->code(), 403);
        // The first connection the listener sees is the probe: nothing came before it.
        QCOMPARE(listener.probeAndCollect("probe"), QByteArray("probe"));
    }

    // Listeners on the wildcard addresses can also accept loopback connections, so they must show
    // up as owned by this process's user.
    void ownListenersOnWildcards_data()
    {
        QTest::addColumn<QHostAddress>("address");
        QTest::newRow("127.0.0.1") << QHostAddress(QHostAddress::LocalHost);
        QTest::newRow("0.0.0.0") << QHostAddress(QHostAddress::AnyIPv4);
        QTest::newRow("::") << QHostAddress(QHostAddress::AnyIPv6);
    }

    void ownListenersOnWildcards()
    {
        QFETCH(QHostAddress, address);
        QTcpServer listener;
        // Skipped where the address family is not available, for example a host without IPv6.
        if (!listener.listen(address, 0))
            QSKIP("no such address here");
        const std::optional<QList<uint>> owners = TaviLoopbackListeners::owners(listener.serverPort());
        QVERIFY(owners);
        QCOMPARE(*owners, QList<uint>{uint(::geteuid())});
    }

    // Parses listener-table text given directly, for port 47891. The flag selects the IPv6 row
    // format; the result is the uids of the rows that count.
    void listenerTables_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<bool>("ipv6");
        QTest::addColumn<QList<uint>>("owners");
        const QByteArray header4 = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";
        // Port 47891 is BB13; on a little-endian host 127.0.0.1 prints as 0100007F.
        QTest::newRow("127.0.0.1, listening")
            << header4 + "   0: 0100007F:BB13 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 11 1 0 100 0 0 10 0\n"
            << false << QList<uint>{1000};
        // The second row is on another port and is ignored, so only uid 33 remains.
        QTest::newRow("0.0.0.0 and another port")
            << header4 + "   0: 00000000:BB13 00000000:0000 0A 00000000:00000000 00:00000000 00000000    33        0 12 1 0 100 0 0 10 0\n"
                         "   1: 0100007F:BB14 00000000:0000 0A 00000000:00000000 00:00000000 00000000    34        0 13 1 0 100 0 0 10 0\n"
            << false << QList<uint>{33};
        // A row with a remote endpoint is a connection, not a listener, and gives no owner.
        QTest::newRow("connected, not listening")
            << header4 + "   0: 0100007F:BB13 0100007F:9C40 01 00000000:00000000 00:00000000 00000000  1000        0 14 1 0 100 0 0 10 0\n"
            << false << QList<uint>{};
        // A listener bound to a non-loopback address cannot take loopback connections, so it does
        // not count.
        QTest::newRow("another address")
            << header4 + "   0: 0101A8C0:BB13 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 15 1 0 100 0 0 10 0\n"
            << false << QList<uint>{};
        QTest::newRow("tcp6 ::, ::ffff:127.0.0.1, ::1")
            << header4 + "   0: 00000000000000000000000000000000:BB13 00000000000000000000000000000000:0000 0A 00000000:00000000 00:00000000 00000000    40        0 16 1 0 100 0 0 10 0\n"
                         "   1: 0000000000000000FFFF00000100007F:BB13 00000000000000000000000000000000:0000 0A 00000000:00000000 00:00000000 00000000    41        0 17 1 0 100 0 0 10 0\n"
                         "   2: 00000000000000000000000001000000:BB13 00000000000000000000000000000000:0000 0A 00000000:00000000 00:00000000 00000000    42        0 18 1 0 100 0 0 10 0\n"
            << true << QList<uint>{40, 41};
        // Malformed text gives an empty list rather than an error or a crash.
        QTest::newRow("garbage") << QByteArray("nothing here\n0: zz:BB13 x 0A a b c 7\n") << false << QList<uint>{};
    }

    void listenerTables()
    {
        // The hex addresses in the rows only match on a little-endian host.
        if (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
            QSKIP("the rows are written as a little-endian kernel prints them");
        QFETCH(QByteArray, table);
        QFETCH(bool, ipv6);
        QFETCH(QList<uint>, owners);
        QCOMPARE(TaviLoopbackListeners::ownersIn(table, 47891, ipv6), owners);
    }

    // MARK: - Health

    void health_data()
    {
        // running is true only for status 200 with a JSON object whose "ok" is the boolean true;
        // version is kept only when it is a string.
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<TaviAgentBrowserBridge::Health>("health");
        using Health = TaviAgentBrowserBridge::Health;
        QTest::newRow("ok") << Reply::json(200, R"({"ok":true})") << Health{.running = true};
        QTest::newRow("ok with version") << Reply::json(200, R"({"ok":true,"version":"2.4.1"})")
                                         << Health{.running = true, .version = QStringLiteral("2.4.1")};
        QTest::newRow("version not text") << Reply::json(200, R"({"ok":true,"version":3})") << Health{.running = true};
        QTest::newRow("ok as text") << Reply::json(200, R"({"ok":"true"})") << Health{};
        QTest::newRow("not ok") << Reply::json(200, R"({"ok":false,"version":"2"})") << Health{};
        QTest::newRow("no ok") << Reply::json(200, R"({"version":"2"})") << Health{};
        // 201 counts as not running, although call() treats every 2xx as success.
        QTest::newRow("201") << Reply::json(201, R"({"ok":true})") << Health{};
        QTest::newRow("503") << Reply::json(503, R"({"ok":true})") << Health{};
        QTest::newRow("array") << Reply::json(200, "[true]") << Health{};
        QTest::newRow("not JSON") << Reply::text(200, "ok") << Health{};
        QTest::newRow("not HTTP") << Reply::notHttp() << Health{};
    }

    // The health check sends GET /api/health without an Authorization header, so the token is
    // never sent to learn whether the service is there.
    void health()
    {
        QFETCH(Reply, reply);
        QFETCH(TaviAgentBrowserBridge::Health, health);
        server().setReply("/api/health", reply);
        const TaviAgentBrowserBridge::Health result = taviWaitFor(bridge().checkHealth());
        QCOMPARE(result.running, health.running);
        QCOMPARE(result.version, health.version);
        QVERIFY(server().requestCount() >= 1); // Qt tries again after an answer that is not HTTP
        for (const TaviScriptedHttpServer::Request &request : server().requests()) {
            QCOMPARE(request.method, QByteArray("GET"));
            QCOMPARE(request.target, QByteArray("/api/health"));
            QVERIFY(!request.hasHeader("Authorization"));
        }
    }

    // A refused connection gives the default Health (not running) instead of throwing.
    void healthWithoutWendmark()
    {
        TaviAgentBrowserBridge nobodyHome(TaviScriptedHttpServer::refusedUrl().port(), QUrl::fromLocalFile(m_home->path()));
        QCOMPARE(taviWaitFor(nobodyHome.checkHealth()), TaviAgentBrowserBridge::Health{});
    }

    // MARK: - Web lookup

    void lookupWithTextInOpenAnswer()
    {
        // The open answer already carries snapshot.compactText, so the lookup uses it and sends no
        // snapshot request.
        server().setReply("/api/agent/open", Reply::json(200, "{\"snapshot\":{\"compactText\":\"PAGE: Example | https://example.org/\"}}"));
        server().setReply("/api/agent/release", Reply::json(200, "{}"));
        const QString text = taviWaitFor(bridge().ephemeralWebLookup(QStringLiteral("https://example.org/"), QStringLiteral("agent-7")));
        QCOMPARE(text, QStringLiteral("PAGE: Example | https://example.org/"));
        const QJsonObject openBody = object(server().lastRequest("/api/agent/open").body);
        // The lookup's open asks for an ephemeral agent with a snapshot, maximum token mode and no
        // focus.
        QCOMPARE(openBody, object("{\"agentId\":\"agent-7\",\"url\":\"https://example.org/\",\"ephemeral\":true,"
                                     "\"snapshot\":true,\"tokenMode\":\"max\",\"focus\":false,\"aiClient\":\"sorrelin\"}"));
        // The release goes out after the text is returned, so the test polls for it instead of
        // counting at once.
        QTRY_COMPARE_WITH_TIMEOUT(server().requestCount("/api/agent/release"), 1, 10000);
        // deleteProfile true removes the ephemeral agent's profile along with it.
        QCOMPARE(object(server().lastRequest("/api/agent/release").body), object(R"({"agentId":"agent-7","deleteProfile":true})"));
        QCOMPARE(server().requestCount("/api/agent/snapshot"), 0);
        QCOMPARE(server().requestCount(), 2);
    }

    void lookupAsksForSnapshot_data()
    {
        QTest::addColumn<QByteArray>("openAnswer");
        QTest::addColumn<QByteArray>("snapshotAnswer");
        QTest::addColumn<QString>("text");
        // The fallback text repeats the URL exactly as passed, space included, not
        // percent-encoded.
        const QString url = QStringLiteral("https://example.org/a b?q=1");
        // Order of preference: a non-empty compactText in the open answer, then a non-empty
        // compactText string from the snapshot request, then its text, then a "Loaded <url>"
        // sentence.
        QTest::newRow("compact text") << QByteArray(R"({"snapshot":{"compactText":""}})")
                                      << QByteArray(R"({"compactText":"C","text":"T"})") << QStringLiteral("C");
        QTest::newRow("plain text") << QByteArray(R"({"snapshot":"none"})") << QByteArray(R"({"compactText":"","text":"T"})")
                                    << QStringLiteral("T");
        QTest::newRow("neither") << QByteArray("{}") << QByteArray(R"({"compactText":5})")
                                 << QStringLiteral("Loaded ") + url + QStringLiteral(" via Wendmark.");
    }

    void lookupAsksForSnapshot()
    {
        QFETCH(QByteArray, openAnswer);
        QFETCH(QByteArray, snapshotAnswer);
        QFETCH(QString, text);
        server().setReply("/api/agent/open", Reply::json(200, openAnswer));
        server().setReply("/api/agent/snapshot", Reply::json(200, snapshotAnswer));
        server().setReply("/api/agent/release", Reply::json(200, "{}"));
        QCOMPARE(taviWaitFor(bridge().ephemeralWebLookup(QStringLiteral("https://example.org/a b?q=1"), QStringLiteral("a1"))), text);
        // The snapshot request names the agent and asks for the compact format.
        QCOMPARE(object(server().lastRequest("/api/agent/snapshot").body), object(R"({"agentId":"a1","format":"compact"})"));
        QTRY_COMPARE_WITH_TIMEOUT(server().requestCount("/api/agent/release"), 1, 10000);
        QCOMPARE(object(server().lastRequest("/api/agent/release").body), object(R"({"agentId":"a1","deleteProfile":true})"));
    }

    // The snapshot's 500 becomes the lookup's error. The release is still sent, and its own 500
    // does not replace the snapshot's error.
    void failedSnapshotStillReleases()
    {
        server().setReply("/api/agent/open", Reply::json(200, "{}"));
        server().setReply("/api/agent/snapshot", Reply::json(500, R"({"error":"Renderer crashed"})"));
        server().setReply("/api/agent/release", Reply::json(500, "{}"));
        const auto error = failureOf(bridge().ephemeralWebLookup(QStringLiteral("http://example.org/"), QStringLiteral("a1")));
        QVERIFY(error);
        QCOMPARE(error->code(), 500);
        QCOMPARE(error->description(), QStringLiteral("Renderer crashed"));
        QTRY_COMPARE_WITH_TIMEOUT(server().requestCount("/api/agent/release"), 1, 10000);
    }

    // The server holds the release unanswered while the bridge is destroyed. The connection must
    // stay open until the answer arrives, and close only after it.
    void releaseOutlivesTheBridge()
    {
        server().setReply("/api/agent/open", Reply::json(200, R"({"snapshot":{"compactText":"T"}})"));
        server().setReply("/api/agent/release", Reply{.status = 200, .held = true});
        QCOMPARE(taviWaitFor(bridge().ephemeralWebLookup(QStringLiteral("http://example.org/"), QStringLiteral("a1"))),
                 QStringLiteral("T"));
        QTRY_COMPARE_WITH_TIMEOUT(server().requestCount("/api/agent/release"), 1, 10000);
        m_bridge.reset();
        // Runs pending deleteLater deletions now, so any objects the bridge scheduled for deletion
        // are gone before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The release still waits for its answer; nothing has hung up.
        QCOMPARE(server().clientClosures(), 0);
        server().release();
        // Answered; then the session went with the last request that held it, closing its connections.
        QTRY_VERIFY_WITH_TIMEOUT(server().clientClosures() >= 1, 10000);
    }

    void failedOpenReleasesNothing()
    {
        // The open fails with 503 and its "error" text becomes the description; since no agent was
        // opened, there is nothing to release.
        server().setReply("/api/agent/open", Reply::json(503, R"({"error":"Too many agents"})"));
        server().setReply("/api/probe", Reply::json(200, "{}"));
        const auto error = failureOf(bridge().ephemeralWebLookup(QStringLiteral("https://example.org/"), QStringLiteral("a1")));
        QVERIFY(error);
        QCOMPARE(error->code(), 503);
        QCOMPARE(error->description(), QStringLiteral("Too many agents"));
        // A release would have been sent before this request.
        taviWaitFor(bridge().call(QStringLiteral("/api/probe"), QStringLiteral("GET"), std::nullopt, 5));
        QCOMPARE(server().requestCount("/api/agent/release"), 0);
        // Only the open and the probe: no release between them.
        QCOMPARE(server().requestCount(), 2);
    }

    void onlyWebPagesAreOpened_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)");
        QTest::newRow("browser page") << QStringLiteral("chrome://settings");
        QTest::newRow("data") << QStringLiteral("data:text/html,<b>x</b>");
        // Has an http scheme but no host, so it is still refused.
        QTest::newRow("no host") << QStringLiteral("http:///etc/passwd");
        // Has no scheme at all, so it is refused rather than given a default one.
        QTest::newRow("scheme-relative") << QStringLiteral("//example.org/");
        QTest::newRow("empty") << QString();
    }

    // Health is answered as running, yet no request at all is sent, so the URL is checked before
    // the health check.
    void onlyWebPagesAreOpened()
    {
        QFETCH(QString, url);
        server().setReply("/api/health", Reply::json(200, R"({"ok":true})"));
        const auto error = failureOf(bridge().ephemeralWebLookup(url, QStringLiteral("a1")));
        QVERIFY(error);
        QCOMPARE(error->domain(), QStringLiteral("TaviAgentBrowserBridge"));
        QCOMPARE(error->code(), 400);
        QCOMPARE(error->description(), QStringLiteral("Only http and https pages can be opened in Wendmark."));
        // openExternalLink reports the refusal as false instead of throwing.
        QCOMPARE(taviWaitFor(bridge().openExternalLink(url, QStringLiteral("a1"), true)), false);
        QCOMPARE(server().requestCount(), 0);
    }

    // MARK: - Links

    void linkOpens_data()
    {
        // The open result is true in both rows, so a failed release does not change it.
        QTest::addColumn<Reply>("release");
        QTest::addColumn<bool>("bringToFront");
        QTest::newRow("released") << Reply::json(200, "{}") << true;
        QTest::newRow("release fails") << Reply::json(500, R"({"error":"gone"})") << false;
    }

    void linkOpens()
    {
        QFETCH(Reply, release);
        QFETCH(bool, bringToFront);
        server().setReply("/api/health", Reply::json(200, R"({"ok":true})"));
        server().setReply("/api/agent/open", Reply::json(200, "{}"));
        server().setReply("/api/agent/release", release);
        // An upper-case scheme is accepted, and the URL is sent exactly as given.
        QCOMPARE(taviWaitFor(bridge().openExternalLink(QStringLiteral("HTTPS://example.org/x"), QStringLiteral("a2"), bringToFront)), true);
        // A link open is not ephemeral and asks for no snapshot; "focus" follows bringToFront.
        QJsonObject expected = object("{\"agentId\":\"a2\",\"url\":\"HTTPS://example.org/x\",\"aiClient\":\"sorrelin\"}");
        expected.insert(QStringLiteral("focus"), bringToFront);
        QCOMPARE(object(server().lastRequest("/api/agent/open").body), expected);
        // Awaited: it has arrived before the answer.
        QCOMPARE(server().requestCount("/api/agent/release"), 1);
        // The release body has no deleteProfile, unlike the lookup's release.
        QCOMPARE(object(server().lastRequest("/api/agent/release").body), object(R"({"agentId":"a2"})"));
    }

    // When health reports ok false, the link is not opened and the health check is the only
    // request.
    void linkWhileNotRunning()
    {
        server().setReply("/api/health", Reply::json(200, R"({"ok":false})"));
        QCOMPARE(taviWaitFor(bridge().openExternalLink(QStringLiteral("https://example.org/"), QStringLiteral("a2"), false)), false);
        QCOMPARE(server().requestCount("/api/health"), 1);
        QCOMPARE(server().requestCount(), 1);
    }

    // A failed open gives false with no release. Then a token too short to use stops the second
    // attempt before its open, which the count of one open shows.
    void linkOpenFails()
    {
        server().setReply("/api/health", Reply::json(200, R"({"ok":true})"));
        server().setReply("/api/agent/open", Reply::json(400, R"({"error":"Bad URL"})"));
        QCOMPARE(taviWaitFor(bridge().openExternalLink(QStringLiteral("https://example.org/"), QStringLiteral("a2"), false)), false);
        QCOMPARE(server().requestCount("/api/agent/release"), 0);
        writeToken("short");
        QCOMPARE(taviWaitFor(bridge().openExternalLink(QStringLiteral("https://example.org/"), QStringLiteral("a2"), false)), false);
        QCOMPARE(server().requestCount("/api/agent/open"), 1);
    }
};

// Uses a non-GUI application object, which is enough for the event loop and the network stack the
// bridge uses.
QTEST_GUILESS_MAIN(TestTaviAgentBrowserBridge)
#include "tst_TaviAgentBrowserBridge.moc"
