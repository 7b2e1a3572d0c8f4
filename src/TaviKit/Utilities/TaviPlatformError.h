#pragma once

#include "TaviKit/Localization/TaviError.h"

#include <QString>

// An error reported by a service of the operating system, passed on as the service gave
// it: the domain that names its source (a GLib error domain such as "secret-error", "posix"
// for an errno value, or the name of the kit type that raised it, e.g. "TaviVisionServices"),
// the integer code within that domain and the service's English description.
class TaviPlatformError : public TaviError
{
public:
    TaviPlatformError(QString domain, int code, QString description);

    // An errno value: domain "posix", the value as code, the C library's English text.
    static TaviPlatformError fromErrno(int error);
    static const QString posixDomain; // "posix"

    const QString &domain() const { return m_domain; }
    int code() const { return m_code; }

    using TaviError::description;
    QString description(TaviLanguage language) const override;

    bool operator==(const TaviPlatformError &other) const
    {
        return m_domain == other.m_domain && m_code == other.m_code && m_description == other.m_description;
    }

private:
    QString m_domain;
    int m_code;
    QString m_description;
};
