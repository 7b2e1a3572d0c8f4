#pragma once

#include <QString>

#include <utility>

// What kind of code signature a program carries: a requirement anchored in a certificate
// (stable across rebuilds, so privacy grants survive updates), one that pins only a code
// hash (ad hoc), none, or unknown. The two signed cases carry the designated requirement's
// text.
class TaviCodeSignatureStatus
{
public:
    enum class Kind { stableCertificate, adHocCDHash, unsignedCode, unknown };

    static TaviCodeSignatureStatus stableCertificate(const QString &requirement)
    {
        return {Kind::stableCertificate, requirement};
    }
    static TaviCodeSignatureStatus adHocCDHash(const QString &requirement) { return {Kind::adHocCDHash, requirement}; }
    static TaviCodeSignatureStatus unsignedCode() { return {Kind::unsignedCode, {}}; }
    static TaviCodeSignatureStatus unknown() { return {Kind::unknown, {}}; }

    Kind kind() const { return m_kind; }
    // The requirement text of the two signed cases; empty otherwise.
    const QString &requirement() const { return m_requirement; }

    bool isStableForTCC() const { return m_kind == Kind::stableCertificate; }
    // The requirement text, or "unsigned" / "unknown".
    QString requirementSummary() const;

    bool operator==(const TaviCodeSignatureStatus &) const = default;

private:
    TaviCodeSignatureStatus(Kind kind, QString requirement) : m_kind(kind), m_requirement(std::move(requirement)) {}

    Kind m_kind;
    QString m_requirement;
};
