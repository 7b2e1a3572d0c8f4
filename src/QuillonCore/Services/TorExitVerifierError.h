#pragma once

#include "TaviKit/Localization/TaviLanguage.h"

#include <QString>

#include <exception>
#include <string>

// Errors of the exit check; the description follows the interface language at
// the moment it is asked for.
class TorExitVerifierError : public std::exception
{
public:
    enum Kind { NetworkFailure, InvalidResponse };

    static TorExitVerifierError networkFailure(const QString &detail) { return {NetworkFailure, detail}; }
    static TorExitVerifierError invalidResponse() { return {InvalidResponse, {}}; }

    Kind kind() const { return m_kind; }
    QString detail() const { return m_detail; }
    QString description(TaviLanguage language) const;
    QString description() const { return description(TaviLanguage::current()); }
    const char *what() const noexcept override;

private:
    TorExitVerifierError(Kind kind, const QString &detail) : m_kind(kind), m_detail(detail) {}
    Kind m_kind;
    QString m_detail;
    mutable std::string m_what;
};
