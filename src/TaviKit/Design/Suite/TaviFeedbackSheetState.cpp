/*
 * Holds and changes the feedback sheet's state. The typed fields and the kind are set through
 * setters that signal only on a real change. Attachments come from the clipboard or from chosen
 * files; each is checked against the service's count and size limits, then kept with a thumbnail
 * tile. Sending builds a form from all fields and uploads it in a detached coroutine, which
 * reports a receipt or an error back only while the sheet still exists. Services the host leaves
 * out default to the system clipboard and the shared network, and the texts are rebuilt whenever
 * the language changes.
 */
#include "TaviKit/Design/Suite/TaviFeedbackSheetState.h"

#include "TaviKit/Cloud/TaviFeedbackError.h"
#include "TaviKit/Design/Emblems/TaviAppIdentity.h"
#include "TaviKit/Design/Suite/TaviSuiteTone.h"
#include "TaviKit/Localization/TaviText.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QNetworkAccessManager>
#include <QUuid>

#include <utility>

namespace {

// One network manager for every sheet of the process, like a shared session:
// an upload outlives the sheet that started it.
QNetworkAccessManager *sharedNetwork()
{
    // A QPointer, so a manager destroyed with its parent application object is created anew on the
    // next call instead of being returned dangling.
    static QPointer<QNetworkAccessManager> network;
    if (!network)
        network = new QNetworkAccessManager(QCoreApplication::instance());
    return network;
}

QString mimeTypeFor(const QString &path)
{
    // Only the suffix decides; an unknown or missing suffix, such as "shot.bmp" or "shot", is sent
    // as PNG.
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    if (extension == QLatin1String("webp"))
        return QStringLiteral("image/webp");
    if (extension == QLatin1String("gif"))
        return QStringLiteral("image/gif");
    return QStringLiteral("image/png");
}

// A tile's picture: the image scaled to fill 112 x 68 points at twice the
// pixels, as a PNG data URL; none when the data is no image.
QUrl thumbnailOf(const QByteArray &data)
{
    const QImage image = QImage::fromData(data);
    if (image.isNull())
        return {};
    // Twice the 112 x 68 point tile, for high-density screens.
    const QSize frame(224, 136);
    // Expanding and then cropping the center fills the frame: a 1000x500 image scales to 272x136,
    // loses 24 pixels on each side, and ends as 224x136.
    const QImage filled = image.scaled(frame, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QImage cropped = filled.copy((filled.width() - frame.width()) / 2, (filled.height() - frame.height()) / 2,
                                       frame.width(), frame.height());
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    cropped.save(&buffer, "PNG");
    return QUrl(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
}

TaviFeedbackScreenshotTile tileOf(const TaviFeedbackScreenshot &screenshot)
{
    // The tile's id is the screenshot's uuid without braces, the text that removeScreenshot later
    // matches against.
    return {screenshot.id.toString(QUuid::WithoutBraces), screenshot.formattedSize(), thumbnailOf(screenshot.data)};
}

// A skipped file is passed over silently; tooLarge also sets the size error.
enum class FileRead { accepted, skipped, tooLarge };

// Measures the file first: one over the limit is refused unread, and no more
// than the limit plus one byte is ever read (a file that grows meanwhile is
// refused too). Only regular files are read.
FileRead readAttachment(const QString &path, QByteArray &data)
{
    const QFileInfo info(path);
    // Directories, missing paths and other non-files are skipped.
    if (!info.isFile())
        return FileRead::skipped;
    if (info.size() > TaviFeedbackService::maxScreenshotBytes)
        return FileRead::tooLarge;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileRead::skipped;
    data = file.read(TaviFeedbackService::maxScreenshotBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return FileRead::skipped;
    if (data.size() > TaviFeedbackService::maxScreenshotBytes)
        return FileRead::tooLarge;
    // A zero-byte file is skipped rather than attached.
    return data.isEmpty() ? FileRead::skipped : FileRead::accepted;
}

QString tooManyText()
{
    return TaviFeedbackError::tooManyScreenshots(TaviFeedbackService::maxScreenshots).description();
}

QString tooLargeText()
{
    // The byte limit is shown in whole mebibytes, rounded down by the integer division.
    return TaviFeedbackError::screenshotTooLarge(int(TaviFeedbackService::maxScreenshotBytes / (1024 * 1024)))
        .description();
}

} // namespace

TaviFeedbackSheetState::TaviFeedbackSheetState(Inputs inputs, std::function<void()> onClose, Services services,
                                               QObject *parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_onClose(std::move(onClose))
    , m_services(std::move(services))
{
    // Defaults are installed here so later calls can invoke these services without checks; only
    // chooseFiles may stay empty.
    if (!m_services.readClipboard)
        m_services.readClipboard = [] { return TaviFeedbackService::readScreenshotFromPasteboard(); };
    if (!m_services.submit)
        m_services.submit = [](TaviFeedbackService::Form form) {
            return TaviFeedbackService::submit(std::move(form), sharedNetwork());
        };
    // The texts are built once here, and again only in setLanguage.
    m_texts = TaviFeedbackSheetTexts::build({m_inputs.appName, m_inputs.version, m_inputs.language});
}

TaviFeedbackSheetState::~TaviFeedbackSheetState() = default;

QString TaviFeedbackSheetState::emblemApp() const
{
    const std::optional<TaviAppIdentity> identity = TaviAppIdentity::resolve(m_inputs.appName);
    return identity ? identity->rawValue() : QString();
}

void TaviFeedbackSheetState::setLanguage(TaviLanguage language)
{
    // An unchanged language keeps the texts and emits nothing.
    if (language == m_inputs.language)
        return;
    m_inputs.language = language;
    m_texts = TaviFeedbackSheetTexts::build({m_inputs.appName, m_inputs.version, m_inputs.language});
    // Chip titles and the receipt's reference label also depend on the language, so their views
    // are told through the kind and receipt signals as well.
    Q_EMIT textsChanged();
    Q_EMIT kindChanged();
    Q_EMIT receiptChanged();
}

QList<TaviFeedbackKindChip> TaviFeedbackSheetState::kindChips() const
{
    QList<TaviFeedbackKindChip> chips;
    const QColor accent = accentColor();
    for (const TaviFeedbackKind kind : TaviFeedbackKind::allCases()) {
        const bool selected = kind == m_kind;
        // A selected chip gets an accent symbol on the raised surface with a faded accent border;
        // the others get the secondary text color, the base surface and the subtle border.
        chips.append({kind.rawValue(), kind.title(m_inputs.language), kind.symbolName(), selected,
                      selected ? accent : TaviSuiteTones::color(TaviSuiteTone::textSecondary),
                      TaviSuiteTones::color(selected ? TaviSuiteTone::surface3 : TaviSuiteTone::surface1),
                      selected ? TaviSuiteTones::faded(accent, 0.85)
                               : TaviSuiteTones::color(TaviSuiteTone::borderSubtle)});
    }
    return chips;
}

void TaviFeedbackSheetState::selectKind(const QString &kind)
{
    if (const auto parsed = TaviFeedbackKind::fromRaw(kind))
        selectKind(*parsed);
}

void TaviFeedbackSheetState::selectKind(TaviFeedbackKind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    Q_EMIT kindChanged();
}

// Each generated setter ignores an equal value, so a view that writes back the same text emits
// nothing.
#define TAVI_SHEET_SETTER(setter, member, signal)                                                                      \
    void TaviFeedbackSheetState::setter(const QString &value)                                                          \
    {                                                                                                                  \
        if (value == member)                                                                                           \
            return;                                                                                                    \
        member = value;                                                                                                \
        Q_EMIT signal();                                                                                               \
    }
TAVI_SHEET_SETTER(setEmail, m_email, emailChanged)
TAVI_SHEET_SETTER(setSenderName, m_senderName, senderNameChanged)
TAVI_SHEET_SETTER(setSubject, m_subject, subjectChanged)
TAVI_SHEET_SETTER(setMessage, m_message, messageChanged)
#undef TAVI_SHEET_SETTER

TaviFeedbackReceiptCard TaviFeedbackSheetState::receiptCard() const
{
    // Without a receipt the card is default-constructed, and so invisible.
    if (!m_receipt)
        return {};
    TaviFeedbackReceiptCard card;
    card.visible = true;
    card.message = m_receipt->message;
    card.referenceText = TaviFeedbackSheetTexts::referenceText(m_receipt->referenceCode, m_inputs.language);
    // Example: two attachments give the camera sign followed by "2"; with none, the text stays
    // empty.
    if (m_receipt->attachmentsCount >= 1)
        card.attachmentsText = QStringLiteral("\U0001F4F7 ") + QString::number(m_receipt->attachmentsCount);
    return card;
}

QString TaviFeedbackSheetState::hint(const char *en, const char *tr) const
{
    return taviText(QString::fromUtf8(en), QString::fromUtf8(tr), m_inputs.language);
}

void TaviFeedbackSheetState::pasteFromClipboard()
{
    // Any earlier error is cleared first, so only this attempt's outcome shows.
    setErrorMessage(std::nullopt);
    // The count is checked before the clipboard is read, so a full list never touches it.
    if (m_screenshots.size() >= TaviFeedbackService::maxScreenshots) {
        setErrorMessage(tooManyText());
        return;
    }
    const std::optional<TaviFeedbackScreenshot> pasted = m_services.readClipboard();
    if (!pasted) {
        // A missing image counts as a hint, not an error, so the error row stays empty.
        setStatusHint(hint("No image found on the clipboard right now. Take a screenshot first, then click Paste.",
                           "Panoda görsel bulunamadı. Önce ekran görüntüsü alıp ardından Panodan Yapıştır'a "
                           "tıklayın."));
        return;
    }
    // The size limit applies to pasted images too; the status hint from an earlier action stays as
    // it was.
    if (pasted->data.size() > TaviFeedbackService::maxScreenshotBytes) {
        setErrorMessage(tooLargeText());
        return;
    }
    appendScreenshot(*pasted);
    setStatusHint(hint("Screenshot pasted from clipboard.", "Panodaki ekran görüntüsü eklendi."));
}

void TaviFeedbackSheetState::pickScreenshotsFromDisk()
{
    setErrorMessage(std::nullopt);
    if (!m_services.chooseFiles) {
        Q_EMIT fileChooserRequested();
        return;
    }
    // A cancelled chooser returns nothing and changes nothing.
    if (const std::optional<QList<QUrl>> chosen = m_services.chooseFiles())
        addChosenFiles(*chosen);
}

void TaviFeedbackSheetState::addChosenFiles(const QList<QUrl> &files)
{
    for (const QUrl &url : files) {
        // The count is checked before each file. With a limit of five, four attached and three
        // chosen, the first file is added, the second stops the loop with the count error, and the
        // third is never read.
        if (m_screenshots.size() >= TaviFeedbackService::maxScreenshots) {
            setErrorMessage(tooManyText());
            return;
        }
        // A non-local URL gives an empty path and is skipped.
        const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
        QByteArray data;
        switch (path.isEmpty() ? FileRead::skipped : readAttachment(path, data)) {
        case FileRead::skipped:
            break;
        case FileRead::tooLarge:
            // An oversized file sets the error, but the loop goes on to the next file, and the
            // error stays even if later files are accepted.
            setErrorMessage(tooLargeText());
            break;
        case FileRead::accepted:
            // The file name and a MIME type guessed from the suffix go with the bytes; the id is a
            // new random uuid.
            appendScreenshot({QUuid::createUuid(), QFileInfo(path).fileName(), mimeTypeFor(path), data});
            break;
        }
    }
}

void TaviFeedbackSheetState::removeScreenshot(const QString &id)
{
    // An id that does not parse gives a null uuid, which matches none of the randomly created ids.
    const QUuid uuid(id);
    QList<TaviFeedbackScreenshot> kept;
    for (const TaviFeedbackScreenshot &s : std::as_const(m_screenshots))
        if (s.id != uuid)
            kept.append(s);
    // The list and its tiles are rebuilt, and the signal emitted, only when something was removed.
    if (kept.size() != m_screenshots.size())
        setScreenshots(std::move(kept));
}

void TaviFeedbackSheetState::submitFeedback()
{
    if (m_isSubmitting)
        return; // the disabled Send button; a second upload never starts
    setErrorMessage(std::nullopt);
    // The flag is set before the upload starts, so any call made while it runs returns at the
    // guard above.
    setIsSubmitting(true);
    // The form copies every field now; edits made during the upload do not reach it.
    TaviFeedbackService::Form form{
        .appName = m_inputs.appName,
        .shortVersion = m_inputs.version.shortVersion,
        .kind = m_kind,
        .email = m_email,
        .senderName = m_senderName,
        .subject = m_subject,
        .message = m_message,
        .screenshots = m_screenshots,
        .language = m_inputs.language,
        .baseURL = m_inputs.baseURL,
    };
    // The coroutine is not awaited: it runs on by itself and holds only a guarded pointer plus its
    // own submit call and form, so the sheet may be destroyed mid-upload.
    upload(QPointer(this), m_services.submit, std::move(form));
}

QCoro::Task<> TaviFeedbackSheetState::upload(QPointer<TaviFeedbackSheetState> self, SubmitCall submit,
                                             TaviFeedbackService::Form form)
{
    std::optional<TaviFeedbackReceipt> receipt;
    QString failure;
    try {
        // Errors thrown while starting the call and while awaiting it land in the same handlers.
        QCoro::Task<TaviFeedbackReceipt> call = submit(std::move(form));
        receipt = co_await std::move(call);
    } catch (const TaviError &error) {
        failure = error.description();
    } catch (const std::exception &error) {
        // Other standard exceptions fall back to their what() text, decoded from the local 8-bit
        // encoding.
        failure = QString::fromLocal8Bit(error.what());
    }
    // A sheet closed meanwhile shows nothing.
    if (!self)
        co_return;
    // Either way, submitting ends: success shows the receipt, failure shows the error, and the
    // fields stay as typed.
    self->setIsSubmitting(false);
    if (receipt)
        self->setReceipt(*receipt);
    else
        self->setErrorMessage(failure);
}

void TaviFeedbackSheetState::openInBrowser()
{
    TaviFeedbackService::openInBrowser(m_inputs.appName, m_inputs.version.shortVersion, m_kind, m_inputs.language,
                                       m_inputs.baseURL);
}

void TaviFeedbackSheetState::sendAnotherNote()
{
    setReceipt(std::nullopt);
    setSubject(QString());
    setMessage(QString());
    setScreenshots({});
    setErrorMessage(std::nullopt);
}

void TaviFeedbackSheetState::close()
{
    // Without a close action nothing happens; hasClose lets the view hide its button.
    if (m_onClose)
        m_onClose();
}

void TaviFeedbackSheetState::setErrorMessage(const std::optional<QString> &text)
{
    // These private setters compare first and emit only on a change; nullopt and an empty string
    // count as different here, even though both show as empty.
    if (text == m_errorMessage)
        return;
    m_errorMessage = text;
    Q_EMIT errorMessageChanged();
}

void TaviFeedbackSheetState::setStatusHint(const std::optional<QString> &text)
{
    if (text == m_statusHint)
        return;
    m_statusHint = text;
    Q_EMIT statusHintChanged();
}

void TaviFeedbackSheetState::setIsSubmitting(bool value)
{
    if (value == m_isSubmitting)
        return;
    m_isSubmitting = value;
    Q_EMIT isSubmittingChanged();
}

void TaviFeedbackSheetState::setReceipt(const std::optional<TaviFeedbackReceipt> &receipt)
{
    if (receipt == m_receipt)
        return;
    m_receipt = receipt;
    Q_EMIT receiptChanged();
}

void TaviFeedbackSheetState::setScreenshots(QList<TaviFeedbackScreenshot> screenshots)
{
    // Replacing the list rebuilds every tile, decoding each image again.
    m_screenshots = std::move(screenshots);
    m_tiles.clear();
    for (const TaviFeedbackScreenshot &s : std::as_const(m_screenshots))
        m_tiles.append(tileOf(s));
    Q_EMIT screenshotsChanged();
}

void TaviFeedbackSheetState::appendScreenshot(const TaviFeedbackScreenshot &screenshot)
{
    // Appending decodes only the new image, and both lists stay index-aligned with the
    // screenshots.
    m_screenshots.append(screenshot);
    m_tiles.append(tileOf(screenshot));
    Q_EMIT screenshotsChanged();
}
