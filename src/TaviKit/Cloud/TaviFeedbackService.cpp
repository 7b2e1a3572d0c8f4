/*
 * Sends user feedback to a server as a multipart POST, or opens the matching web form in a
 * browser. submit() checks the form, resolves and checks the endpoint, builds the body with
 * buildMultipartBody(), then awaits the reply and turns it into a TaviFeedbackReceipt or throws a
 * TaviFeedbackError. resolvedBaseURL() supplies the address to both submit() and webFeedbackURL().
 * normalizedAppSlug() and currentOSDescription() feed both the web query and the posted fields.
 * Clipboard images come in as TaviFeedbackScreenshot values through
 * readScreenshotFromPasteboard().
 */
#include "TaviKit/Cloud/TaviFeedbackService.h"

#include "TaviKit/Localization/TaviText.h"
#include "TaviKit/Utilities/TaviCurrentAppName.h"
#include "TaviKit/Utilities/TaviHttpRequests.h"
#include "TaviKit/Utilities/TaviJsonObjectReader.h"
#include "TaviKit/Utilities/TaviServerURL.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoroNetworkReply>
#include <QDateTime>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSysInfo>
#include <QTextBoundaryFinder>
#include <QUrlQuery>
#include <QUuid>

#include <memory>

namespace {

// Multipart bodies separate every line with CR LF.
const QByteArray kCRLF("\r\n");

// User-perceived characters.
qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // toNextBoundary() returns -1 after the last boundary, so "ab" counts 2 and an empty text
    // counts 0.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString cleanHeaderText(QString text, bool dropQuotes)
{
    // Removing CR and LF keeps a name, filename or boundary from starting a header line of its own
    // inside the multipart body.
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    // Quotes are dropped only for values placed inside a quoted parameter (name="…",
    // filename="…"), where a quote would end the parameter.
    if (dropQuotes)
        text.remove(QLatin1Char('"'));
    return text;
}

TaviFeedbackScreenshot pngScreenshot(const QByteArray &png)
{
    const qint64 seconds = QDateTime::currentSecsSinceEpoch();
    // The filename is "clipboard-" plus the current seconds since the epoch, with ".png".
    return {QUuid::createUuid(), QStringLiteral("clipboard-%1.png").arg(seconds), QStringLiteral("image/png"), png};
}

std::optional<QByteArray> encodePNG(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A failed save or an empty result counts as no image, so the caller can try the next
    // clipboard format.
    if (!image.save(&buffer, "PNG") || png.isEmpty())
        return std::nullopt;
    return png;
}

} // namespace

namespace TaviFeedbackService {

QString defaultBaseURL() { return QStringLiteral("https://brimstead.com"); }
QString defaultHost() { return QStringLiteral("brimstead.com"); }
QString baseURLDefaultsKey() { return QStringLiteral("com.brimstead.feedbackBaseURL"); }
QString baseURLEnvironmentVariable() { return QStringLiteral("BRIMSTEAD_FEEDBACK_BASE_URL"); }

QString resolvedBaseURL(const std::optional<QString> &override)
{
    return TaviServerURL::resolvedBase({.override = override,
                                        .environmentVariable = "BRIMSTEAD_FEEDBACK_BASE_URL",
                                        .defaultsKey = baseURLDefaultsKey(),
                                        .builtIn = defaultBaseURL()});
}

QString resolvedCurrentAppName(const QString &fallback)
{
    return taviResolvedCurrentAppName(fallback);
}

QString normalizedAppSlug(const QString &appName)
{
    const QString lowered = appName.toLower();
    QString slug;
    for (const char32_t code : lowered.toUcs4()) {
        const QChar::Category category = QChar::category(code);
        // Keeps marks, numbers and letters, and drops spaces, punctuation and symbols. For
        // example, "My App 2!" becomes "myapp2".
        const bool keep = (category >= QChar::Mark_NonSpacing && category <= QChar::Number_Other)
            || (category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other);
        if (keep)
            slug += QString::fromUcs4(&code, 1);
    }
    return slug;
}

QString currentOSDescription()
{
    return QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::currentCpuArchitecture()
        + QStringLiteral(")");
}

std::optional<QUrl> webFeedbackURL(const QString &appName, const QString &shortVersion, TaviFeedbackKind kind,
                                   TaviLanguage language, const std::optional<QString> &baseURL)
{
    QString text = resolvedBaseURL(baseURL);
    // Turkish uses its own localized path; every other language uses "/<raw value>/feedback".
    if (language == TaviLanguage::tr)
        text += QStringLiteral("/tr/geri-bildirim");
    else
        text += QLatin1Char('/') + language.rawValue() + QStringLiteral("/feedback");
    QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Rejects an address that does not parse strictly, has no host, or uses a scheme other than
    // http or https, so nothing odd reaches the desktop opener.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return std::nullopt;

    QUrlQuery query;
    query.addQueryItem(QStringLiteral("type"), kind.rawValue());
    query.addQueryItem(QStringLiteral("source"), QStringLiteral("desktop_app"));
    query.addQueryItem(QStringLiteral("os"), currentOSDescription());
    const QString slug = normalizedAppSlug(appName);
    // The app and version items are left out when empty instead of being sent blank.
    if (!slug.isEmpty())
        query.addQueryItem(QStringLiteral("app"), slug);
    if (!shortVersion.isEmpty())
        query.addQueryItem(QStringLiteral("version"), shortVersion);
    url.setQuery(query);
    return url;
}

void openInBrowser(const QString &appName, const QString &shortVersion, TaviFeedbackKind kind,
                   TaviLanguage language, const std::optional<QString> &baseURL)
{
    // When no valid URL can be built, nothing is opened and no error is reported.
    if (const auto url = webFeedbackURL(appName, shortVersion, kind, language, baseURL))
        QDesktopServices::openUrl(*url);
}

std::optional<TaviFeedbackScreenshot> readScreenshotFromPasteboard()
{
    // The clipboard needs a QGuiApplication; a console-only QCoreApplication or no application at
    // all yields nullopt.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return std::nullopt;
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *mime = clipboard ? clipboard->mimeData() : nullptr;
    if (!mime)
        return std::nullopt;
    // PNG bytes are taken as they are, without re-encoding. TIFF is converted next, then any other
    // image the clipboard offers, and each is stored as a PNG.
    const QByteArray png = mime->data(QStringLiteral("image/png"));
    if (!png.isEmpty())
        return pngScreenshot(png);
    const QByteArray tiff = mime->data(QStringLiteral("image/tiff"));
    if (!tiff.isEmpty()) {
        if (const auto converted = encodePNG(QImage::fromData(tiff, "TIFF")))
            return pngScreenshot(*converted);
    }
    if (mime->hasImage()) {
        if (const auto converted = encodePNG(qvariant_cast<QImage>(mime->imageData())))
            return pngScreenshot(*converted);
    }
    return std::nullopt;
}

QByteArray buildMultipartBody(const QString &boundary, const QList<std::pair<QString, QString>> &fields,
                              const QList<TaviFeedbackScreenshot> &screenshots)
{
    const QByteArray dashBoundary = "--" + cleanHeaderText(boundary, false).toUtf8();
    QByteArray body;
    for (const auto &[name, value] : fields) {
        // Empty values are skipped, so a blank sender name or version sends no part at all.
        if (value.isEmpty())
            continue;
        body += dashBoundary + kCRLF;
        body += "Content-Disposition: form-data; name=\"" + cleanHeaderText(name, true).toUtf8() + "\"" + kCRLF + kCRLF;
        // A value is content, not a header: its line breaks are the user's text.
        body += value.toUtf8() + kCRLF;
    }
    for (const TaviFeedbackScreenshot &screenshot : screenshots) {
        body += dashBoundary + kCRLF;
        body += "Content-Disposition: form-data; name=\"screenshots[]\"; filename=\""
            + cleanHeaderText(screenshot.filename, true).toUtf8() + "\"" + kCRLF;
        body += "Content-Type: " + cleanHeaderText(screenshot.mimeType, false).toUtf8() + kCRLF + kCRLF;
        body += screenshot.data + kCRLF;
    }
    // The closing delimiter is the boundary followed by "--".
    body += dashBoundary + "--" + kCRLF;
    return body;
}

// `form` is taken by value, so it lives in the coroutine frame, and the references below stay
// valid across the co_await.
QCoro::Task<TaviFeedbackReceipt> submit(Form form, QNetworkAccessManager *session)
{
    const QString &appName = form.appName;
    const TaviFeedbackKind kind = form.kind;
    const TaviLanguage language = form.language;
    const QList<TaviFeedbackScreenshot> &screenshots = form.screenshots;
    const QString email = form.email.trimmed();
    if (!email.contains(QLatin1Char('@')) || !email.contains(QLatin1Char('.')) || graphemeCount(email) < 5)
        throw TaviFeedbackError::invalidEmail();
    const QString message = form.message.trimmed();
    // The minimum is 10 user-perceived characters after trimming, so an emoji built from several
    // code points counts once.
    if (graphemeCount(message) < 10)
        throw TaviFeedbackError::messageTooShort();
    if (screenshots.size() > maxScreenshots)
        throw TaviFeedbackError::tooManyScreenshots(maxScreenshots);
    for (const TaviFeedbackScreenshot &screenshot : std::as_const(screenshots)) {
        if (screenshot.data.size() > maxScreenshotBytes)
            throw TaviFeedbackError::screenshotTooLarge(int(maxScreenshotBytes / (1024 * 1024)));
    }
    // The form carries an e-mail address: only https, or http to this machine.
    const QUrl endpoint(resolvedBaseURL(form.baseURL) + QStringLiteral("/api/v1/feedback"), QUrl::StrictMode);
    if (!TaviServerURL::isSafe(endpoint))
        throw TaviFeedbackError::invalidEndpoint();

    // Each request gets a new random UUID in its boundary, written in upper case.
    const QString boundary = QStringLiteral("TaviFeedback-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    QString subject = form.subject.trimmed();
    if (graphemeCount(subject) < 3)
        subject = appName + QStringLiteral(" \u2014 ") + kind.title(language);

    const QList<std::pair<QString, QString>> fields = {
        {QStringLiteral("type"), kind.rawValue()},
        {QStringLiteral("program_slug"), kind == TaviFeedbackKind::newApp ? QStringLiteral("new_app") : normalizedAppSlug(appName)},
        {QStringLiteral("program_name"), appName},
        {QStringLiteral("email"), email},
        {QStringLiteral("sender_name"), form.senderName.trimmed()},
        {QStringLiteral("subject"), subject},
        {QStringLiteral("message"), message},
        {QStringLiteral("app_version"), form.shortVersion},
        {QStringLiteral("os_info"), currentOSDescription()},
        {QStringLiteral("locale"), language.rawValue()},
        {QStringLiteral("source"), QStringLiteral("desktop_app")},
    };
    const QByteArray body = buildMultipartBody(boundary, fields, screenshots);

    // Checked only after validation, so form errors still come first when there is no session.
    if (!session)
        throw TaviFeedbackError::networkFailure(QStringLiteral("No network session"));
    QNetworkRequest request(endpoint);
    // The address goes to the server it was meant for, through a redirect within its origin at
    // most, and once.
    TaviHttpRequests::prepare(request, TaviHttpRequests::Redirects::sameOrigin,
                              std::chrono::milliseconds(requestTimeoutMs));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("multipart/form-data; boundary=") + boundary.toUtf8());
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("User-Agent", "Brimstead/" + cleanHeaderText(appName, false).toUtf8() + " TaviKit");

    const TaviHttpRequests::ReplyPointer reply(TaviHttpRequests::send(*session, request, "POST", body));
    // Suspends until the reply finishes; `reply` owns it for the rest of the coroutine.
    co_await reply.get();

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status code no HTTP response arrived. The transport error text is reported if
    // there is one, else a generic text.
    if (!statusAttribute.isValid()) {
        if (reply->error() != QNetworkReply::NoError)
            throw TaviFeedbackError::networkFailure(TaviHttpRequests::errorTextOf(*reply));
        throw TaviFeedbackError::networkFailure(QStringLiteral("Invalid HTTP response"));
    }
    const int status = statusAttribute.toInt();
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    // A body that is not a JSON object is treated as an empty object, so only the defaults and the
    // status apply.
    const QJsonObject object = document.isObject() ? document.object() : QJsonObject();

    if (status >= 200 && status <= 299) {
        TaviFeedbackReceipt receipt{
            QStringLiteral("TAVI-FB-OK"), qint64(screenshots.size()),
            taviText(QStringLiteral("Thank you! Your feedback has been received."),
                     QStringLiteral("Teşekkürler! Geri bildiriminiz bize ulaştı."), language)};
        const QJsonValue reference = object.value(QStringLiteral("reference_code"));
        if (reference.isString())
            receipt.referenceCode = reference.toString();
        if (const auto count = TaviJsonObjectReader::toInt64(object.value(QStringLiteral("attachments_count"))))
            receipt.attachmentsCount = *count;
        const QJsonValue text = object.value(QStringLiteral("message"));
        if (text.isString())
            receipt.message = text.toString();
        co_return receipt;
    }
    const QJsonValue text = object.value(QStringLiteral("message"));
    // A failure without a non-empty message is reported by its status, for example "HTTP 422".
    if (text.isString() && !text.toString().isEmpty())
        throw TaviFeedbackError::serverRejected(text.toString());
    throw TaviFeedbackError::serverRejected(QStringLiteral("HTTP ") + QString::number(status));
}

} // namespace TaviFeedbackService
