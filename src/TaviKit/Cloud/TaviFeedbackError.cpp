/*
 * Builds feedback errors and turns them into readable text. The factories record a kind together
 * with either a limit (`m_number`) or a server or network detail (`m_detail`). description() turns
 * each kind into an English or Turkish sentence through taviText, putting those fields into it.
 * what() meets the std::exception interface by rendering the English description into the mutable
 * `m_what` buffer.
 */
#include "TaviKit/Cloud/TaviFeedbackError.h"

#include "TaviKit/Cloud/TaviFeedbackService.h"
#include "TaviKit/Localization/TaviText.h"

TaviFeedbackError TaviFeedbackError::tooManyScreenshots(int max)
{
    TaviFeedbackError error(Kind::tooManyScreenshots);
    // The message quotes this limit, not the count or size the user actually tried.
    error.m_number = max;
    return error;
}

TaviFeedbackError TaviFeedbackError::screenshotTooLarge(int maxMB)
{
    TaviFeedbackError error(Kind::screenshotTooLarge);
    error.m_number = maxMB;
    return error;
}

TaviFeedbackError TaviFeedbackError::serverRejected(const QString &detail)
{
    TaviFeedbackError error(Kind::serverRejected);
    error.m_detail = detail;
    return error;
}

TaviFeedbackError TaviFeedbackError::networkFailure(const QString &detail)
{
    TaviFeedbackError error(Kind::networkFailure);
    error.m_detail = detail;
    return error;
}

QString TaviFeedbackError::description(TaviLanguage language) const
{
    const QString n = QString::number(m_number);
    // Always the maker's own site, whichever base URL was in use.
    const QString host = TaviFeedbackService::defaultHost();
    switch (m_kind) {
    case Kind::tooManyScreenshots:
        return taviText(QStringLiteral("You can attach up to ") + n + QStringLiteral(" screenshots."),
                        QStringLiteral("En fazla ") + n + QStringLiteral(" ekran görüntüsü ekleyebilirsiniz."), language);
    case Kind::screenshotTooLarge:
        return taviText(QStringLiteral("Each screenshot must be smaller than ") + n + QStringLiteral(" MB."),
                        QStringLiteral("Her ekran görüntüsü en fazla ") + n + QStringLiteral(" MB olabilir."), language);
    case Kind::serverRejected:
        // The server's own text is shown as it came, untranslated, whatever the language.
        return m_detail;
    case Kind::networkFailure:
        return taviText(QStringLiteral("Could not reach ") + host + QStringLiteral(" (") + m_detail
                            + QStringLiteral("). You can open the feedback page in your browser instead."),
                        host + QStringLiteral(" adresine ulaşılamadı (") + m_detail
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
    // Reached only when `m_kind` holds a value outside the enumerators; the result is then an
    // empty text.
    return {};
}

const char *TaviFeedbackError::what() const noexcept
{
    try {
        // Rebuilt on every call, and the returned pointer points into `m_what`. A later what()
        // call on the same object replaces the text an earlier pointer refers to.
        m_what = description(TaviLanguage::en).toStdString();
    } catch (...) {
        // what() is noexcept, so any exception thrown while building the text stops here and a
        // fixed name is returned instead of terminating.
        return "TaviFeedbackError";
    }
    return m_what.c_str();
}
