#pragma once

#include "TaviKit/Cloud/TaviFeedbackKind.h"
#include "TaviKit/Cloud/TaviFeedbackReceipt.h"
#include "TaviKit/Cloud/TaviFeedbackScreenshot.h"
#include "TaviKit/Cloud/TaviFeedbackService.h"
#include "TaviKit/Design/Suite/TaviFeedbackKindChip.h"
#include "TaviKit/Design/Suite/TaviFeedbackReceiptCard.h"
#include "TaviKit/Design/Suite/TaviFeedbackScreenshotTile.h"
#include "TaviKit/Design/Suite/TaviFeedbackSheetTexts.h"
#include "TaviKit/Design/TaviProductPalette.h"
#include "TaviKit/Localization/TaviLanguage.h"
#include "TaviKit/Utilities/TaviAppVersion.h"

#include <QCoroTask>
#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The state of one showing of the in-app feedback sheet and every action on
// it: the kind, the typed fields, up to five screenshots from the clipboard or
// from disk, the upload through the feedback service and its receipt, the web
// feedback page and closing. The host makes one for each showing; a fresh one
// starts with "feature", empty fields and nothing attached.
//
// Errors of the feedback service (and the attachment limits, which are its
// errors) are written in the kit's current language; the sheet's own texts and
// hints in the sheet's language.
class TaviFeedbackSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its host")

    Q_PROPERTY(TaviFeedbackSheetTexts texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY textsChanged)
    Q_PROPERTY(QString paletteName READ paletteName CONSTANT)
    Q_PROPERTY(QColor accentColor READ accentColor CONSTANT)
    // The header's emblem: the app's identity, else (empty) the running program's mark.
    Q_PROPERTY(QString emblemApp READ emblemApp CONSTANT)
    Q_PROPERTY(bool hasClose READ hasClose CONSTANT)
    // The sheet is never laid out smaller; a smaller host scrolls it.
    Q_PROPERTY(int minimumWidth READ minimumWidth CONSTANT)
    Q_PROPERTY(int minimumHeight READ minimumHeight CONSTANT)

    Q_PROPERTY(QString kind READ kindRaw WRITE selectKind NOTIFY kindChanged)
    Q_PROPERTY(QList<TaviFeedbackKindChip> kindChips READ kindChips NOTIFY kindChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString senderName READ senderName WRITE setSenderName NOTIFY senderNameChanged)
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY subjectChanged)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(QList<TaviFeedbackScreenshotTile> tiles READ tiles NOTIFY screenshotsChanged)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY isSubmittingChanged)
    // Empty: no error row.
    Q_PROPERTY(QString errorMessage READ errorText NOTIFY errorMessageChanged)
    // Empty: no hint line.
    Q_PROPERTY(QString statusHint READ statusHintText NOTIFY statusHintChanged)
    Q_PROPERTY(TaviFeedbackReceiptCard receipt READ receiptCard NOTIFY receiptChanged)

public:
    struct Inputs
    {
        QString appName;
        TaviAppVersion version{};
        TaviProductPalette palette = TaviProductPalette::deepCobalt;
        TaviLanguage language = TaviLanguage::en;
        // The feedback server's base; none lets the service resolve its own.
        std::optional<QString> baseURL{};
    };

    // The image on the clipboard, or nothing.
    using ClipboardReader = std::function<std::optional<TaviFeedbackScreenshot>()>;
    // The files the user chose, or nothing when the chooser was cancelled.
    using FileChooser = std::function<std::optional<QList<QUrl>>()>;
    using SubmitCall = std::function<QCoro::Task<TaviFeedbackReceipt>(TaviFeedbackService::Form)>;

    struct Services
    {
        // Default: the system clipboard.
        ClipboardReader readClipboard;
        // Default: none; the sheet's view answers fileChooserRequested() with its file dialog.
        FileChooser chooseFiles;
        // Default: the feedback service over a network manager shared by every sheet.
        SubmitCall submit;
    };

    TaviFeedbackSheetState(Inputs inputs, std::function<void()> onClose = {}, Services services = {},
                           QObject *parent = nullptr);
    ~TaviFeedbackSheetState() override;

    TaviFeedbackSheetTexts texts() const { return m_texts; }
    bool rightToLeft() const { return m_inputs.language.isRTL(); }
    static constexpr int minimumSheetWidth = 560;
    static constexpr int minimumSheetHeight = 540;
    int minimumWidth() const { return minimumSheetWidth; }
    int minimumHeight() const { return minimumSheetHeight; }
    QString paletteName() const { return m_inputs.palette.rawValue(); }
    QColor accentColor() const { return m_inputs.palette.accentColor(); }
    QString emblemApp() const;
    bool hasClose() const { return bool(m_onClose); }
    // The language of the sheet's own texts.
    void setLanguage(TaviLanguage language);

    TaviFeedbackKind kind() const { return m_kind; }
    QString kindRaw() const { return m_kind.rawValue(); }
    QList<TaviFeedbackKindChip> kindChips() const;
    QString email() const { return m_email; }
    QString senderName() const { return m_senderName; }
    QString subject() const { return m_subject; }
    QString message() const { return m_message; }
    void setEmail(const QString &value);
    void setSenderName(const QString &value);
    void setSubject(const QString &value);
    void setMessage(const QString &value);
    const QList<TaviFeedbackScreenshot> &screenshots() const { return m_screenshots; }
    QList<TaviFeedbackScreenshotTile> tiles() const { return m_tiles; }
    bool isSubmitting() const { return m_isSubmitting; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    std::optional<QString> statusHint() const { return m_statusHint; }
    QString errorText() const { return m_errorMessage.value_or(QString()); }
    QString statusHintText() const { return m_statusHint.value_or(QString()); }
    std::optional<TaviFeedbackReceipt> receipt() const { return m_receipt; }
    TaviFeedbackReceiptCard receiptCard() const;

    // An unknown raw value changes nothing.
    Q_INVOKABLE void selectKind(const QString &kind);
    void selectKind(TaviFeedbackKind kind);
    Q_INVOKABLE void pasteFromClipboard();
    // Asks the chooser for files and adds them; without an injected chooser it
    // emits fileChooserRequested() and the view calls addChosenFiles().
    Q_INVOKABLE void pickScreenshotsFromDisk();
    // The files chosen, in order: each is measured before it is read, a file
    // over the limit is refused unread, an unreadable or empty one is skipped.
    Q_INVOKABLE void addChosenFiles(const QList<QUrl> &files);
    Q_INVOKABLE void removeScreenshot(const QString &id);
    Q_INVOKABLE void submitFeedback();
    Q_INVOKABLE void openInBrowser();
    // "Send Another Note": a new note from the same sender, kind and hint.
    Q_INVOKABLE void sendAnotherNote();
    // Runs the host's close action; the sheet does not reset itself.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void textsChanged();
    void kindChanged();
    void emailChanged();
    void senderNameChanged();
    void subjectChanged();
    void messageChanged();
    void screenshotsChanged();
    void isSubmittingChanged();
    void errorMessageChanged();
    void statusHintChanged();
    void receiptChanged();
    void fileChooserRequested();

private:
    static QCoro::Task<> upload(QPointer<TaviFeedbackSheetState> self, SubmitCall submit,
                                TaviFeedbackService::Form form);
    void setErrorMessage(const std::optional<QString> &text);
    void setStatusHint(const std::optional<QString> &text);
    void setIsSubmitting(bool value);
    void setReceipt(const std::optional<TaviFeedbackReceipt> &receipt);
    void setScreenshots(QList<TaviFeedbackScreenshot> screenshots);
    void appendScreenshot(const TaviFeedbackScreenshot &screenshot);
    QString hint(const char *en, const char *tr) const;

    Inputs m_inputs;
    std::function<void()> m_onClose;
    Services m_services;
    TaviFeedbackSheetTexts m_texts;

    TaviFeedbackKind m_kind = TaviFeedbackKind::feature;
    QString m_email;
    QString m_senderName;
    QString m_subject;
    QString m_message;
    QList<TaviFeedbackScreenshot> m_screenshots;
    QList<TaviFeedbackScreenshotTile> m_tiles;
    bool m_isSubmitting = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_statusHint;
    std::optional<TaviFeedbackReceipt> m_receipt;
};
