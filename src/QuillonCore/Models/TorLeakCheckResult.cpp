#include "TorLeakCheckResult.h"

#include "TorJsonDates.h"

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
        {QStringLiteral("checkedAt"), TorJsonDates::format(m_checkedAt)},
        {QStringLiteral("note"), m_note},
    };
    if (m_exitCountry)
        object.insert(QStringLiteral("exitCountry"), *m_exitCountry);
    return object;
}

std::optional<TorLeakCheckResult> TorLeakCheckResult::fromJson(const QJsonObject &object)
{
    const QJsonValue isUsingTor = object.value(QStringLiteral("isUsingTor"));
    const QJsonValue exitIP = object.value(QStringLiteral("exitIP"));
    const QJsonValue country = object.value(QStringLiteral("exitCountry"));
    const QJsonValue leak = object.value(QStringLiteral("dnsLeakSuspected"));
    const QJsonValue note = object.value(QStringLiteral("note"));
    const auto checkedAt = TorJsonDates::parse(object.value(QStringLiteral("checkedAt")));
    if (!isUsingTor.isBool() || !exitIP.isString() || !leak.isBool() || !note.isString() || !checkedAt)
        return std::nullopt;
    std::optional<QString> exitCountry;
    if (country.isString())
        exitCountry = country.toString();
    else if (!country.isUndefined() && !country.isNull())
        return std::nullopt;
    return TorLeakCheckResult(isUsingTor.toBool(), exitIP.toString(), exitCountry, leak.toBool(), *checkedAt,
                              note.toString());
}
