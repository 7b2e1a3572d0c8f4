#include "TaviKit/Cloud/TaviFeedbackError.h"

#include "TaviKit/Cloud/TaviFeedbackService.h"
#include "TaviKit/Localization/TaviText.h"

QString TaviFeedbackError::describe(Kind kind, const Payload &payload, TaviLanguage language)
{
    const QString n = QString::number(payload.number);
    const QString &detail = payload.detail;
    // Always the maker's own site, whichever base URL was in use.
    const QString host = TaviFeedbackService::defaultHost();
    switch (kind) {
    case Kind::tooManyScreenshots:
        return taviText(QStringLiteral("You can attach up to ") + n + QStringLiteral(" screenshots."),
                        QStringLiteral("En fazla ") + n + QStringLiteral(" ekran görüntüsü ekleyebilirsiniz."), language);
    case Kind::screenshotTooLarge:
        return taviText(QStringLiteral("Each screenshot must be smaller than ") + n + QStringLiteral(" MB."),
                        QStringLiteral("Her ekran görüntüsü en fazla ") + n + QStringLiteral(" MB olabilir."), language);
    case Kind::serverRejected:
        return detail;
    case Kind::networkFailure:
        return taviText(QStringLiteral("Could not reach ") + host + QStringLiteral(" (") + detail
                            + QStringLiteral("). You can open the feedback page in your browser instead."),
                        host + QStringLiteral(" adresine ulaşılamadı (") + detail
                            + QStringLiteral("). Dilerseniz tarayıcıdan göndermeyi deneyebilirsiniz."),
                        language);
    case Kind::invalidEndpoint:
        return taviText(QStringLiteral("Feedback server address could not be resolved."),
                        QStringLiteral("Geri bildirim sunucu adresi çözümlenemedi."), language);
    case Kind::invalidEmail:
        return taviText(QStringLiteral("Please enter a valid email address."),
                        QStringLiteral("Lütfen geçerli bir e-posta adresi girin."), language);
    case Kind::messageTooShort:
        return taviText(QStringLiteral("Please write a bit more detail (at least 10 characters)."),
                        QStringLiteral("Lütfen en az 10 karakterlik kısa bir açıklama yazın."), language);
    }
    return {};
}
