// The feedback form against a loopback HTTP server that records every request.
#include "TaviScriptedHttpServer.h"
#include "TaviKit/Cloud/TaviFeedbackService.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// One request as the loopback server parsed it. Header names are lower-cased so lookups do not
// depend on the client's capitalization.
struct RecordedRequest
{
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
};

// A minimal HTTP/1.1 server on 127.0.0.1: one request per connection, one
// canned answer.
class LoopbackFeedbackServer
{
public:
    // Listens on an ephemeral port on localhost. Each accepted socket gets its own shared buffer,
    // captured by its readyRead handler, so partial reads accumulate until the whole request has
    // arrived. The socket is the handler's context object, so the connection ends with the socket,
    // which deleteLater frees after it disconnects.
    LoopbackFeedbackServer()
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    handle(socket, *buffer);
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // The trailing slash is left in on purpose; base-URL resolution trims it.
    QString baseURL() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()); }
    // Status 0: the connection is closed without an answer.
    void answer(int status, const QByteArray &body)
    {
        m_status = status;
        m_body = body;
    }
    const QList<RecordedRequest> &requests() const { return m_requests; }

private:
    // Runs after every read and returns quietly until both the headers and the body are complete.
    // Body length comes from Content-Length, and a missing header counts as 0. For example, with
    // headers ending at index 100 and Content-Length 50, the buffer needs at least 154 bytes,
    // since the blank line adds 4.
    void handle(QTcpSocket *socket, const QByteArray &buffer)
    {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        RecordedRequest request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        // The request line is "METHOD PATH VERSION", so fields 0 and 1 are the method and the
        // path.
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        request.method = start.value(0);
        request.path = start.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        m_requests << request;
        // Status 0 closes the connection without writing a response, which the client sees as a
        // connection closed without an answer.
        if (m_status == 0) {
            socket->disconnectFromHost();
            return;
        }
        // Connection: close plus the disconnect means each connection carries exactly one
        // exchange.
        socket->write("HTTP/1.1 " + QByteArray::number(m_status) + " Answer\r\nContent-Type: application/json\r\n"
                      + "Content-Length: " + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    // Defaults to 200 with an empty body, which the answers rows show the client accepts as
    // success.
    int m_status = 200;
    QByteArray m_body;
    QList<RecordedRequest> m_requests;
};

// A form that passes every check.
TaviFeedbackService::Form filledForm()
{
    // Every field is chosen to pass validation: a well-formed address and a message well over 10
    // characters.
    return {.appName = QStringLiteral("Quillon"),
            .shortVersion = QStringLiteral("1.2.0"),
            .kind = TaviFeedbackKind::bug,
            .email = QStringLiteral("me@example.org"),
            .senderName = QStringLiteral("Ada"),
            .subject = QStringLiteral("Circuit map"),
            .message = QStringLiteral("The map stays empty after connecting."),
            .language = TaviLanguage::en};
}

// The data is `size` bytes of 0x89, so only its length matters for the count and size limits.
TaviFeedbackScreenshot attachment(qsizetype size, const QString &filename = QStringLiteral("shot.png"))
{
    return {QUuid::createUuid(), filename, QStringLiteral("image/png"), QByteArray(size, '\x89')};
}

// Runs the submission to its end; the error, if any, lands in `error`.
std::optional<TaviFeedbackReceipt> send(const TaviFeedbackService::Form &form, QNetworkAccessManager *session,
                                        std::optional<TaviFeedbackError> *error)
{
    // The form goes in by name, never as a temporary: GCC 12 mishandles
    // temporaries inside a co_await expression.
    auto task = [&]() -> QCoro::Task<std::optional<TaviFeedbackReceipt>> {
        // submit reports failures by throwing TaviFeedbackError. The error is caught and stored,
        // and nullopt is returned, so callers must check `error` rather than the receipt.
        try {
            co_return co_await TaviFeedbackService::submit(form, session);
        } catch (const TaviFeedbackError &e) {
            *error = e;
        }
        co_return std::nullopt;
    };
    // waitFor spins an event loop until the task ends. That same loop lets the loopback server,
    // living on this thread, accept the connection and answer.
    return QCoro::waitFor(task());
}

// The exact bytes of one plain multipart field, used to rebuild the expected body.
QByteArray part(const QByteArray &boundary, const QByteArray &name, const QByteArray &value)
{
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}

} // namespace

class TestTaviFeedbackSubmission : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Pins the wire format. The email and message are trimmed at their ends but keep inner CRLF,
    // and the blank sender name sends no part at all. For this bug report the subject is built
    // from the app name and the kind title instead of the typed " Hi ". Quote and CRLF are removed
    // from the filename. The slug drops the space.
    void bodyAndHeadersByteForByte()
    {
        LoopbackFeedbackServer server;
        server.answer(200, "{\"reference_code\":\"FB-42\",\"attachments_count\":1,\"message\":\"Thanks\"}");
        QNetworkAccessManager session;
        TaviFeedbackService::Form form = filledForm();
        form.appName = "Quillon Studio";
        form.email = "  me@x.io \n";
        form.senderName = "  ";
        form.subject = " Hi ";
        form.message = "  Line one\r\nline two \u00fc\t ";
        // The explicit length of 12 keeps the embedded NUL, 0xFF and "--" in the payload. These
        // must reach the body verbatim, unaffected by the boundary.
        const QByteArray png("\x89PNG\r\n\x1a\n\0\xff--", 12);
        form.screenshots = {{QUuid::createUuid(), "shot\"1\r\n.png", "image/png", png}};
        form.baseURL = server.baseURL();
        std::optional<TaviFeedbackError> error;
        const auto receipt = send(form, &session, &error);
        QVERIFY2(!error, error ? qPrintable(error->description(TaviLanguage::en)) : "");
        // The receipt takes its reference code, attachment count and message from the JSON the
        // server sent.
        QCOMPARE(*receipt, (TaviFeedbackReceipt{"FB-42", 1, "Thanks"}));

        QCOMPARE(server.requests().size(), 1);
        const RecordedRequest &request = server.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/api/v1/feedback"));
        QCOMPARE(request.headers.value("accept"), QByteArray("application/json"));
        QCOMPARE(request.headers.value("user-agent"), QByteArray("Brimstead/Quillon Studio TaviKit"));
        // The boundary is "TaviFeedback-" plus an upper-case UUID. It is captured so the expected
        // body can be rebuilt with the same random value.
        const auto match = QRegularExpression("^multipart/form-data; boundary=(TaviFeedback-[0-9A-F]{8}-[0-9A-F]{4}-"
                                              "[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})$")
                               .match(QString::fromUtf8(request.headers.value("content-type")));
        QVERIFY(match.hasMatch());
        const QByteArray boundary = match.captured(1).toUtf8();

        const QByteArray expected = part(boundary, "type", "bug") + part(boundary, "program_slug", "quillonstudio")
            + part(boundary, "program_name", "Quillon Studio") + part(boundary, "email", "me@x.io")
            + part(boundary, "subject", "Quillon Studio \xe2\x80\x94 Bug Report")
            + part(boundary, "message", "Line one\r\nline two \xc3\xbc") + part(boundary, "app_version", "1.2.0")
            + part(boundary, "os_info", TaviFeedbackService::currentOSDescription().toUtf8())
            + part(boundary, "locale", "en") + part(boundary, "source", "desktop_app") + "--" + boundary
            + "\r\nContent-Disposition: form-data; name=\"screenshots[]\"; filename=\"shot1.png\"\r\n"
              "Content-Type: image/png\r\n\r\n"
            + png + "\r\n--" + boundary + "--\r\n";
        QCOMPARE(request.body, expected);
    }

    // For a new-app idea the slug is the kind itself, "new_app", rather than one derived from the
    // app name. The typed subject is sent unchanged, and the locale follows the form's language.
    void newAppIdeasCarryTheirOwnSlug()
    {
        LoopbackFeedbackServer server;
        QNetworkAccessManager session;
        TaviFeedbackService::Form form = filledForm();
        form.kind = TaviFeedbackKind::newApp;
        form.subject = "Ide";
        form.language = TaviLanguage::tr;
        form.baseURL = server.baseURL();
        std::optional<TaviFeedbackError> error;
        send(form, &session, &error);
        QVERIFY(!error);
        const QByteArray body = server.requests().value(0).body;
        QVERIFY(body.contains("name=\"program_slug\"\r\n\r\nnew_app\r\n"));
        QVERIFY(body.contains("name=\"subject\"\r\n\r\nIde\r\n"));
        QVERIFY(body.contains("name=\"locale\"\r\n\r\ntr\r\n"));
    }

    void formChecks_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QList<qsizetype>>("attachments");
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("error"); // -1: accepted
        const QString message10 = "0123456789";
        const QList<qsizetype> none;
        using K = TaviFeedbackError::Kind;
        QTest::newRow("5-character address") << "a@b.c" << message10 << none << "" << -1;
        QTest::newRow("blanks around the address") << "  a@b.c  " << message10 << none << "" << -1;
        QTest::newRow("no @") << "ab.cd" << message10 << none << "" << int(K::invalidEmail);
        QTest::newRow("no dot") << "a@bcd" << message10 << none << "" << int(K::invalidEmail);
        QTest::newRow("4 characters") << "a@b." << message10 << none << "" << int(K::invalidEmail);
        QTest::newRow("9-character message") << "a@b.c" << "  012345678 " << none << "" << int(K::messageTooShort);
        QTest::newRow("grapheme clusters counted") << "a@b.c" << "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"
                                                   << none << "" << int(K::messageTooShort);
        QTest::newRow("bad address before short message") << "x" << "short" << none << "" << int(K::invalidEmail);
        QTest::newRow("six attachments") << "a@b.c" << message10 << QList<qsizetype>(6, 1) << "" << int(K::tooManyScreenshots);
        QTest::newRow("exactly 5 MiB") << "a@b.c" << message10 << QList<qsizetype>{5242880} << "" << -1;
        QTest::newRow("one byte over") << "a@b.c" << message10 << QList<qsizetype>{10, 5242881} << "" << int(K::screenshotTooLarge);
        QTest::newRow("no URL from the base") << "a@b.c" << message10 << none << "/" << int(K::invalidEndpoint);
        QTest::newRow("bad base, bad form") << "a@b" << message10 << none << "/" << int(K::invalidEmail);
        QTest::newRow("plain http elsewhere") << "a@b.c" << message10 << none << "http://example.com" << int(K::invalidEndpoint);
        QTest::newRow("other scheme") << "a@b.c" << message10 << none << "ftp://127.0.0.1" << int(K::invalidEndpoint);
    }
    void formChecks()
    {
        QFETCH(QString, email);
        QFETCH(QString, message);
        QFETCH(QList<qsizetype>, attachments);
        QFETCH(QString, base);
        QFETCH(int, error);
        LoopbackFeedbackServer server;
        QNetworkAccessManager session;
        TaviFeedbackService::Form form = filledForm();
        form.email = email;
        form.message = message;
        for (qsizetype size : attachments)
            form.screenshots << attachment(size);
        // An empty `base` means the loopback server. Any other value is passed as written, to
        // exercise endpoint checks.
        form.baseURL = base.isEmpty() ? server.baseURL() : base;
        std::optional<TaviFeedbackError> failure;
        const auto receipt = send(form, &session, &failure);
        if (error < 0) {
            QVERIFY(receipt.has_value());
            QCOMPARE(server.requests().size(), 1);
            // The sent address must be the trimmed one, which covers the "blanks around the
            // address" row.
            QVERIFY(server.requests()[0].body.contains("name=\"email\"\r\n\r\na@b.c\r\n"));
        } else {
            QVERIFY(failure.has_value());
            QCOMPARE(int(failure->kind()), error);
            QCOMPARE(server.requests().size(), 0);
        }
    }

    // For 2xx answers, an empty body, non-object JSON or mistyped fields fall back to
    // "TAVI-FB-OK", the number of screenshots sent, and a localized thanks message. A message
    // string is kept even when empty, and attachments_count is used only when it is a number.
    // Other statuses give serverRejected, with the server's message or "HTTP <status>" when the
    // message is absent or empty.
    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text"); // the receipt's message, or the rejection's detail
        const QString thanks = "Thank you! Your feedback has been received.";
        QTest::newRow("200 empty") << 200 << QByteArray() << int(TaviLanguage::en) << "TAVI-FB-OK" << qint64(2) << thanks;
        QTest::newRow("200 empty, Turkish form") << 200 << QByteArray() << int(TaviLanguage::tr) << "TAVI-FB-OK"
                                                 << qint64(2) << "Teşekkürler! Geri bildiriminiz bize ulaştı.";
        QTest::newRow("201 code only") << 201 << QByteArray("{\"reference_code\":\"R-1\"}") << int(TaviLanguage::en)
                                       << "R-1" << qint64(2) << thanks;
        QTest::newRow("200 array") << 200 << QByteArray("[1,2]") << int(TaviLanguage::en) << "TAVI-FB-OK" << qint64(2) << thanks;
        QTest::newRow("200 mistyped values, empty message kept")
            << 200 << QByteArray("{\"reference_code\":5,\"attachments_count\":\"2\",\"message\":\"\"}") << int(TaviLanguage::en)
            << "TAVI-FB-OK" << qint64(2) << "";
        QTest::newRow("200 server count") << 200 << QByteArray("{\"attachments_count\":1}") << int(TaviLanguage::en)
                                          << "TAVI-FB-OK" << qint64(1) << thanks;
        QTest::newRow("500 empty") << 500 << QByteArray() << int(TaviLanguage::en) << "" << qint64(0) << "HTTP 500";
        QTest::newRow("400 message") << 400 << QByteArray("{\"message\":\"Spam detected\"}") << int(TaviLanguage::en)
                                     << "" << qint64(0) << "Spam detected";
        QTest::newRow("400 empty message") << 400 << QByteArray("{\"message\":\"\"}") << int(TaviLanguage::en) << ""
                                           << qint64(0) << "HTTP 400";
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, language);
        QFETCH(QString, reference);
        QFETCH(qint64, count);
        QFETCH(QString, text);
        LoopbackFeedbackServer server;
        server.answer(status, body);
        QNetworkAccessManager session;
        TaviFeedbackService::Form form = filledForm();
        form.language = TaviLanguage::Value(language);
        // Two attachments make the fallback count of 2 distinguishable from the server-given count
        // of 1.
        form.screenshots = {attachment(3), attachment(4)};
        form.baseURL = server.baseURL();
        std::optional<TaviFeedbackError> error;
        const auto receipt = send(form, &session, &error);
        if (reference.isEmpty()) {
            QVERIFY(error.has_value());
            QCOMPARE(error->kind(), TaviFeedbackError::Kind::serverRejected);
            // The description is read in Turkish to show the server's text is passed through, not
            // translated.
            QCOMPARE(error->description(TaviLanguage::tr), text);
        } else {
            QVERIFY(!error.has_value());
            QCOMPARE(*receipt, (TaviFeedbackReceipt{reference, count, text}));
        }
    }

    void unreachableServerIsANetworkFailure()
    {
        quint16 port = 0;
        {
            // The listener is destroyed at the end of this block, leaving a port on which nothing
            // is listening, so the connection attempt is refused.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
            port = closed.serverPort();
        }
        QNetworkAccessManager session;
        TaviFeedbackService::Form form = filledForm();
        form.baseURL = QStringLiteral("http://127.0.0.1:%1").arg(port);
        std::optional<TaviFeedbackError> error;
        send(form, &session, &error);
        QVERIFY(error.has_value());
        QCOMPARE(error->kind(), TaviFeedbackError::Kind::networkFailure);
        QVERIFY(!error->detail().isEmpty());
    }

    // A server that closes without answering gets the form once, not again behind the user's back.
    void closedWithoutAnswerIsSentOnce()
    {
        LoopbackFeedbackServer server;
        // Reading the request and then closing makes the client see "Connection closed". The
        // single recorded request shows the form is not re-sent.
        server.answer(0, {});
        QNetworkAccessManager session;
        TaviFeedbackService::Form form = filledForm();
        form.baseURL = server.baseURL();
        std::optional<TaviFeedbackError> error;
        send(form, &session, &error);
        QVERIFY(error.has_value());
        QCOMPARE(error->kind(), TaviFeedbackError::Kind::networkFailure);
        QCOMPARE(error->detail(), QStringLiteral("Connection closed"));
        QCOMPARE(server.requests().size(), 1);
    }

    // The form (an e-mail address in it) follows a redirect only within the origin it was sent
    // to, and reaches each address once. Run several times over one session, since a second send
    // depends on how Qt's thread and the server interleave.
    void redirectsKeepToTheFormsOrigin_data()
    {
        // For 307 and 308 within the origin, the POST and its body go on to the relative "/moved".
        // A Location on another server, including a 303, is not followed and surfaces as
        // serverRejected with "HTTP <code>".
        QTest::addColumn<int>("redirect");
        QTest::addColumn<bool>("elsewhere"); // the Location names another server
        QTest::addColumn<QString>("outcome"); // the receipt's reference code, or the error's detail
        QTest::newRow("307 within the origin") << 307 << false << "R-moved";
        QTest::newRow("308 within the origin") << 308 << false << "R-moved";
        QTest::newRow("307 to another server") << 307 << true << "HTTP 307";
        QTest::newRow("308 to another server") << 308 << true << "HTTP 308";
        QTest::newRow("303 to another server") << 303 << true << "HTTP 303";
    }
    void redirectsKeepToTheFormsOrigin()
    {
        QFETCH(int, redirect);
        QFETCH(bool, elsewhere);
        QFETCH(QString, outcome);
        TaviScriptedHttpServer server;
        TaviScriptedHttpServer other;
        QVERIFY(server.start());
        QVERIFY(other.start());
        // The other server answers every path with success, so any request that reached it would
        // be counted by requestCount.
        other.setFallbackHandler([](const TaviScriptedHttpServer::Request &) {
            return TaviScriptedHttpServer::Reply::json(200, R"({"reference_code":"R-other"})");
        });
        const QByteArray location = elsewhere ? other.url("/api/v1/feedback").toEncoded() : QByteArray("/moved");
        server.setReply("/api/v1/feedback", TaviScriptedHttpServer::Reply{.status = redirect}.withHeader("Location", location));
        server.setReply("/moved", TaviScriptedHttpServer::Reply::json(200, R"({"reference_code":"R-moved"})"));
        QNetworkAccessManager session;
        TaviFeedbackService::Form form = filledForm();
        form.baseURL = server.url().toString();

        // Eight rounds over one session. Counts are cumulative, so after round n each followed
        // path must show exactly n requests.
        for (int round = 1; round <= 8; ++round) {
            std::optional<TaviFeedbackError> error;
            const auto receipt = send(form, &session, &error);
            if (elsewhere) {
                QVERIFY(error.has_value());
                QCOMPARE(error->kind(), TaviFeedbackError::Kind::serverRejected);
                QCOMPARE(error->detail(), outcome);
            } else {
                QVERIFY2(!error, error ? qPrintable(error->description(TaviLanguage::en)) : "");
                QCOMPARE(receipt->referenceCode, outcome);
            }
            QCOMPARE(other.requestCount(), 0);
            QCOMPARE(server.requestCount("/api/v1/feedback"), round);
            QCOMPARE(server.requestCount("/moved"), elsewhere ? 0 : round);
            if (!elsewhere) {
                QCOMPARE(server.lastRequest("/moved").method, QByteArray("POST"));
                // The redirected request must carry the same body, email included, as the first
                // one.
                QCOMPARE(server.lastRequest("/moved").body, server.lastRequest("/api/v1/feedback").body);
                QVERIFY(server.lastRequest("/moved").body.contains("name=\"email\"\r\n\r\nme@example.org\r\n"));
            }
        }
    }

    // An empty field value adds no part, leaving only the closing delimiter. CR, LF and quotes are
    // stripped from field names, filenames and content types, so the injected header stays on the
    // Content-Type line. The "\r\n" payload passes unchanged.
    void multipartBodyEdges()
    {
        QCOMPARE(TaviFeedbackService::buildMultipartBody("B", {{"a", ""}}, {}), QByteArray("--B--\r\n"));
        const TaviFeedbackScreenshot shot{QUuid::createUuid(), "x\r\n\".png", "image/png\r\nX-Injected: 1", "\r\n"};
        QCOMPARE(TaviFeedbackService::buildMultipartBody("B", {{"na\r\nme\"", "v"}}, {shot}),
                 QByteArray("--B\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nv\r\n"
                            "--B\r\nContent-Disposition: form-data; name=\"screenshots[]\"; filename=\"x.png\"\r\n"
                            "Content-Type: image/pngX-Injected: 1\r\n\r\n\r\n\r\n--B--\r\n"));
    }
};

// QTEST_GUILESS_MAIN creates only a core application, which is enough for sockets and the network
// manager.
QTEST_GUILESS_MAIN(TestTaviFeedbackSubmission)
#include "tst_TaviFeedbackSubmission.moc"
