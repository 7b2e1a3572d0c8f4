#pragma once

#include "TaviKit/Cloud/TaviFeedbackError.h"
#include "TaviKit/Cloud/TaviFeedbackKind.h"
#include "TaviKit/Cloud/TaviFeedbackReceipt.h"
#include "TaviKit/Cloud/TaviFeedbackScreenshot.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

class QNetworkAccessManager;

// The link to the maker's feedback channel: the web feedback page and the
// in-app feedback form.
//
// The server's base URL comes from the call's override, else the environment
// variable BRIMSTEAD_FEEDBACK_BASE_URL, else the user default
// "com.brimstead.feedbackBaseURL", else the maker's site. A value from the
// environment or the user defaults is used only when it is https, or http to a
// loopback host; otherwise the maker's site is used.
namespace TaviFeedbackService {

inline constexpr int maxScreenshots = 5;
inline constexpr qsizetype maxScreenshotBytes = 5 * 1024 * 1024;
inline constexpr int requestTimeoutMs = 25000;

QString defaultBaseURL();  // "https://brimstead.com"
QString defaultHost();     // "brimstead.com"
QString baseURLDefaultsKey();  // "com.brimstead.feedbackBaseURL"
QString baseURLEnvironmentVariable(); // "BRIMSTEAD_FEEDBACK_BASE_URL"

// Trimmed of white space and of every "/" at either end.
QString resolvedBaseURL(const std::optional<QString> &override = std::nullopt);
// The application's display name, else its name, else the process name, else `fallback`.
QString resolvedCurrentAppName(const QString &fallback);
// Lower-cased, letters, marks and digits of any script only: "Quillon Studio" → "quillonstudio".
QString normalizedAppSlug(const QString &appName);
// The running system and processor: "Debian GNU/Linux 12 (bookworm) (x86_64)".
QString currentOSDescription();

// The web feedback page, or nothing when no http(s) URL with a host can be formed.
std::optional<QUrl> webFeedbackURL(const QString &appName, const QString &shortVersion, TaviFeedbackKind kind,
                                   TaviLanguage language, const std::optional<QString> &baseURL = std::nullopt);
// Opens that page in the default browser; does nothing when there is none.
void openInBrowser(const QString &appName, const QString &shortVersion, TaviFeedbackKind kind,
                   TaviLanguage language, const std::optional<QString> &baseURL = std::nullopt);
// The image on the clipboard as a PNG attachment, or nothing.
std::optional<TaviFeedbackScreenshot> readScreenshotFromPasteboard();

// The multipart/form-data body: every field with a non-empty value, then every
// attachment, then the closing line. CR and LF never reach a header line.
QByteArray buildMultipartBody(const QString &boundary, const QList<std::pair<QString, QString>> &fields,
                              const QList<TaviFeedbackScreenshot> &screenshots);

// Checks the form, posts it to <base>/api/v1/feedback through `session` and
// returns the server's receipt. Throws TaviFeedbackError only.
QCoro::Task<TaviFeedbackReceipt> submit(QString appName, QString shortVersion, TaviFeedbackKind kind, QString email,
                                        QString senderName, QString subject, QString message,
                                        QList<TaviFeedbackScreenshot> screenshots, TaviLanguage language,
                                        std::optional<QString> baseURL, QNetworkAccessManager *session);

} // namespace TaviFeedbackService
