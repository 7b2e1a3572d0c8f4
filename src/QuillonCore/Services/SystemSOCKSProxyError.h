#pragma once

#include "TaviKit/Localization/TaviLanguage.h"

#include <QByteArray>
#include <QString>

#include <exception>

// A failure of the system proxy guard. The description is chosen in the interface language
// when it is read.
class SystemSOCKSProxyError : public std::exception
{
public:
    enum class Kind { commandFailed, noActiveNetworkService };

    static SystemSOCKSProxyError commandFailed(const QString &detail);
    static SystemSOCKSProxyError noActiveNetworkService();

    Kind kind() const { return m_kind; }
    // The detail of `commandFailed`: the tool's standard error text, or what the guard found.
    QString detail() const { return m_detail; }

    QString description(TaviLanguage language) const;
    QString description() const;
    // English, for logs and crash reports.
    const char *what() const noexcept override { return m_what.constData(); }

    friend bool operator==(const SystemSOCKSProxyError &a, const SystemSOCKSProxyError &b)
    {
        return a.m_kind == b.m_kind && a.m_detail == b.m_detail;
    }

private:
    SystemSOCKSProxyError(Kind kind, QString detail);

    Kind m_kind;
    QString m_detail;
    QByteArray m_what;
};
