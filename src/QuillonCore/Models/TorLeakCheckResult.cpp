/*
 * Converts exit-check results to and from JSON. The check time is formatted with TaviISO8601, and
 * the exit country is written only when known. Reading goes through one TaviJsonObjectReader whose
 * ok() decides the outcome.
 */
#include "QuillonCore/Models/TorLeakCheckResult.h"

#include "TaviKit/Utilities/TaviISO8601.h"
#include "TaviKit/Utilities/TaviJsonObjectReader.h"

#include <QJsonValue>

TorLeakCheckResult::TorLeakCheckResult(bool isUsingTor, const QString &exitIP,
                                       const std::optional<QString> &exitCountry, bool dnsLeakSuspected,
                                       const QDateTime &checkedAt, const QString &note)
    : m_isUsingTor(isUsingTor)
    , m_exitIP(exitIP)
    , m_exitCountry(exitCountry)
    , m_dnsLeakSuspected(dnsLeakSuspected)
    , m_checkedAt(checkedAt)
    , m_note(note)
{
}

QJsonObject TorLeakCheckResult::toJson() const
{
    QJsonObject object{
        {QStringLiteral("isUsingTor"), m_isUsingTor},
        {QStringLiteral("exitIP"), m_exitIP},
        {QStringLiteral("dnsLeakSuspected"), m_dnsLeakSuspected},
        {QStringLiteral("checkedAt"), TaviISO8601::format(m_checkedAt)},
        {QStringLiteral("note"), m_note},
    };
    // When the country is unknown, the exitCountry key is left out entirely rather than written as
    // null.
    if (m_exitCountry)
        object.insert(QStringLiteral("exitCountry"), *m_exitCountry);
    return object;
}

std::optional<TorLeakCheckResult> TorLeakCheckResult::fromJson(const QJsonObject &object)
{
    TaviJsonObjectReader reader(object);
    // Every key is read before the single ok() check. A missing or mistyped required key therefore
    // yields nullopt rather than a partly filled result.
    const bool isUsingTor = reader.boolean("isUsingTor");
    const QString exitIP = reader.string("exitIP");
    const std::optional<QString> exitCountry = reader.optionalString("exitCountry");
    const bool dnsLeakSuspected = reader.boolean("dnsLeakSuspected");
    const QDateTime checkedAt = reader.date("checkedAt");
    const QString note = reader.string("note");
    if (!reader.ok())
        return std::nullopt;
    // Builds the result only after the check, through the same constructor callers use.
    return TorLeakCheckResult(isUsingTor, exitIP, exitCountry, dnsLeakSuspected, checkedAt, note);
}
