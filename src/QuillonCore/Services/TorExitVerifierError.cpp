/*
 * Renders the error in a given language; what() renders it in the current interface language into
 * m_what, so the returned pointer stays valid until what() is next called on that object.
 */
#include "QuillonCore/Services/TorExitVerifierError.h"

#include "TaviKit/Localization/TaviText.h"

QString TorExitVerifierError::description(TaviLanguage language) const
{
    switch (m_kind) {
    case NetworkFailure:
        return taviText(QStringLiteral("Tor exit check failed: "), QStringLiteral("Tor çıkış doğrulaması başarısız oldu: "),
                        language)
            + m_detail;
    case InvalidResponse:
        return taviText(QStringLiteral("Could not parse Tor exit check response."),
                        QStringLiteral("Tor çıkış doğrulama yanıtı okunamadı."), language);
    }
    return {};
}

const char *TorExitVerifierError::what() const noexcept
{
    m_what = description().toStdString();
    return m_what.c_str();
}
