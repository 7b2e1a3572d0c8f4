/*
 * Holds an operating-system error as domain, code and English text; the same text is returned for
 * every language.
 */
#include "TaviKit/Utilities/TaviPlatformError.h"

#include <cstring>
#include <utility>

const QString TaviPlatformError::posixDomain = QStringLiteral("posix");

TaviPlatformError::TaviPlatformError(QString domain, int code, QString description)
    : TaviError(description, true)
    , m_domain(std::move(domain))
    , m_code(code)
    , m_description(std::move(description))
{
}

TaviPlatformError TaviPlatformError::fromErrno(int error)
{
    // strerrordesc_np gives the English text whatever the locale (nullptr for an unknown value).
    const char *text = ::strerrordesc_np(error);
    // An unknown value such as 9999 gives no text from strerrordesc_np, so the fallback "Unknown
    // error 9999" is used instead.
    return {posixDomain, error,
            text ? QString::fromUtf8(text) : QStringLiteral("Unknown error %1").arg(error)};
}

QString TaviPlatformError::description(TaviLanguage) const
{
    return m_description;
}
