#pragma once

#include "QuillonCore/Models/TorCircuit.h"
#include "QuillonCore/Models/TorConnectionState.h"
#include "QuillonCore/Models/TorTrafficSnapshot.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// Small builders for the presenter tables.
namespace StudioPresenterFixtures {

// "stopped", "missing", "boot:<progress>:<summary>", "connected", "reconnecting", "error:<message>".
inline TorConnectionState state(const QString &description)
{
    const QString kind = description.section(QLatin1Char(':'), 0, 0);
    if (kind == QLatin1String("missing"))
        return TorConnectionState::makeMissingBinary();
    if (kind == QLatin1String("boot"))
        return TorConnectionState::makeBootstrapping(description.section(QLatin1Char(':'), 1, 1).toInt(),
                                                     description.section(QLatin1Char(':'), 2));
    if (kind == QLatin1String("connected"))
        return TorConnectionState::makeConnected();
    if (kind == QLatin1String("reconnecting"))
        return TorConnectionState::makeReconnecting();
    if (kind == QLatin1String("error"))
        return TorConnectionState::makeError(description.section(QLatin1Char(':'), 1));
    return TorConnectionState::makeStopped();
}

inline TaviLanguage language(bool turkish)
{
    return turkish ? TaviLanguage::tr : TaviLanguage::en;
}

// A circuit from "<role letter><nickname>" hops ("gAlpha mBeta eGamma"); each hop's fingerprint
// is "$", its nickname upper-cased, "X", and "0" up to 40 characters.
inline TorCircuit circuit(const QString &id, const QString &status, const QString &hops,
                          const QString &purpose = QStringLiteral("GENERAL"))
{
    TorCircuit c(id, status, {}, purpose, std::nullopt);
    for (const QString &word : hops.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const TorRelayRole role = word.startsWith(QLatin1Char('g')) ? TorRelayRole::guard
            : word.startsWith(QLatin1Char('m'))                    ? TorRelayRole::middle
                                                                   : TorRelayRole::exit;
        const QString nickname = word.mid(1);
        c.hops.append(TorRelayHop(QLatin1Char('$') + (nickname.toUpper() + QLatin1Char('X')).leftJustified(40, QLatin1Char('0')), nickname,
                                  role));
    }
    return c;
}

inline TorTrafficSnapshot rates(double down, double up, quint64 read = 0, quint64 written = 0)
{
    return TorTrafficSnapshot(read, written, down, up, QDateTime::fromSecsSinceEpoch(0));
}

} // namespace StudioPresenterFixtures
