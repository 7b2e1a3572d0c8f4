/*
 * Builds every label of the feedback sheet in one language, choosing between an English and a
 * Turkish string for each through taviText. The app name is spliced into the subtitle and footer.
 * The reference line is built separately because it depends on the receipt's code.
 */
#include "TaviKit/Design/Suite/TaviFeedbackSheetTexts.h"

#include "TaviKit/Localization/TaviText.h"

TaviFeedbackSheetTexts TaviFeedbackSheetTexts::build(const Inputs &inputs)
{
    const TaviLanguage lang = inputs.language;
    const auto t = [lang](const char *en, const char *tr) {
        return taviText(QString::fromUtf8(en), QString::fromUtf8(tr), lang);
    };
    TaviFeedbackSheetTexts x;
    x.title = t("We continuously improve our programs by listening to you",
                "Sizi dinleyerek programlarımızı sürekli geliştiriyoruz");
    // The subtitle cannot go through t, because the app name sits in different places: after "in"
    // in English, at the start in Turkish.
    x.subtitle = taviText(QStringLiteral("Spotted a bug in ") + inputs.appName
                              + QStringLiteral(", have a feature wish, or a new app idea? Share your email and an "
                                               "optional screenshot."),
                          inputs.appName
                              + QStringLiteral(" içinde bir hata mı gördünüz, özellik öneriniz ya da yeni bir program "
                                               "fikriniz mi var? E-postanız ve ekran görüntüsüyle bize yazın."),
                          lang);
    x.kindLabel = t("What is this about?", "Konu türü");
    x.emailLabel = t("Your Email *", "E-posta Adresiniz *");
    x.emailPlaceholder = t("name@example.com", "adiniz@ornek.com.tr");
    x.nameLabel = t("Name (optional)", "Adınız (opsiyonel)");
    x.namePlaceholder = t("Optional", "Opsiyonel");
    x.subjectLabel = t("Short Title *", "Kısa Başlık *");
    x.subjectPlaceholder = t("Summarize in one line…", "Konuyu tek cümlede özetleyin…");
    x.detailsLabel = t("Details *", "Detaylar / Fikriniz *");
    x.screenshotsLabel = t("Screenshots (optional, up to 5)", "Ekran Görüntüleri (opsiyonel, en fazla 5)");
    x.pasteLabel = t("Paste Clipboard", "Panodan Yapıştır");
    x.chooseLabel = t("Choose Image…", "Görsel Seç…");
    x.openInBrowserLabel = t("Open in Browser", "Tarayıcıda Aç");
    // The footer is the same in every language: the app name, a space and the version's tag.
    x.footer = inputs.appName + u' ' + inputs.version.tag();
    x.sendLabel = t("Send Feedback", "Geri Bildirimi Gönder");
    x.sendingLabel = t("Sending…", "Gönderiliyor…");
    x.receiptTitle = t("Thank you for sharing!", "Zaman ayırıp yazdığınız için teşekkürler!");
    x.sendAnotherLabel = t("Send Another Note", "Yeni Bildirim Gönder");
    x.doneLabel = t("Done", "Tamam");
    // The file dialog reuses the choose button's text, so the two always match.
    x.fileDialogTitle = x.chooseLabel;
    x.closeLabel = t("Close", "Kapat");
    x.removeScreenshotLabel = t("Remove screenshot", "Ekran görüntüsünü kaldır");
    return x;
}

QString TaviFeedbackSheetTexts::referenceText(const QString &code, TaviLanguage language)
{
    // Example: the code "AB12" in English gives "Reference: AB12"; only the word before the colon
    // is translated.
    return taviText(QStringLiteral("Reference"), QStringLiteral("Takip Kodu"), language) + QStringLiteral(": ") + code;
}
