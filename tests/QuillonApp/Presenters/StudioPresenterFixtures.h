#pragma once

#include "QuillonApp/Presenters/StudioPorts.h"
#include "QuillonCore/Models/TorCircuit.h"
#include "QuillonCore/Models/TorConnectionState.h"
#include "QuillonCore/Models/TorSettings.h"
#include "QuillonCore/Models/TorTrafficSnapshot.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// Small builders for the presenter tables, and the values several of them share.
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

// The default settings with these four ports.
inline TorSettings withPorts(qint64 socks, qint64 control, qint64 http, qint64 dns)
{
    return StudioPorts{socks, control, http, dns}.appliedTo(TorSettings());
}

// Two obfs4 bridge lines as a user pastes them.
inline const QString kObfs4A =
    QStringLiteral("obfs4 192.0.2.1:443 2B280B23E1107BB62ABFC40DDCC8824814F80A72 cert=abc iat-mode=0");
inline const QString kObfs4B =
    QStringLiteral("obfs4 192.0.2.2:443 3B280B23E1107BB62ABFC40DDCC8824814F80A72 cert=def iat-mode=0");

} // namespace StudioPresenterFixtures
