#pragma once

#include "QuillonApp/Presenters/StudioHopCountry.h"
#include "QuillonApp/Presenters/StudioPorts.h"
#include "QuillonCore/Models/TorAppProfile.h"
#include "QuillonCore/Models/TorCircuit.h"
#include "QuillonCore/Models/TorConnectionState.h"
#include "QuillonCore/Models/TorExitCountry.h"
#include "QuillonCore/Models/TorLeakCheckResult.h"
#include "QuillonCore/Models/TorSettings.h"
#include "QuillonCore/Models/TorStream.h"
#include "QuillonCore/Models/TorTrafficSnapshot.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The forms in which QML reads the view model's records: each record as the object of its JSON
// form (the keys of its toJson(); dates as ISO-8601 text), a list as a list of those, an absent
// optional as an empty map or an empty text.
namespace StudioQmlValues {

// "kind" ("stopped", "missingBinary", "bootstrapping", "connected", "reconnecting", "error"),
// "progress" (the stored progress), "summary" and "message" (empty unless their case).
QVariantMap connectionState(const TorConnectionState &state);
QString connectionKind(const TorConnectionState &state);
QVariantMap settings(const TorSettings &settings);
QVariantMap circuit(const std::optional<TorCircuit> &circuit);
QVariantList circuits(const QList<TorCircuit> &circuits);
QVariantList streams(const QList<TorStream> &streams);
QVariantMap trafficSnapshot(const TorTrafficSnapshot &snapshot);
QVariantList trafficHistory(const QList<TorTrafficSnapshot> &history);
QVariantMap leakCheckResult(const std::optional<TorLeakCheckResult> &result);
QVariantMap exitCountry(const TorExitCountry &country);
// "id", "name", "symbolName", "categoryEN", "categoryTR", "summaryEN", "summaryTR", "snippet",
// "usesHTTPBridge".
QVariantList appProfiles(const QList<TorAppProfile> &profiles);
// "socksPort", "controlPort", "httpBridgePort", "dnsPort".
QVariantMap ports(const std::optional<StudioPorts> &ports);
// Fingerprint → code, as stored.
QVariantMap hopCountries(const StudioHopCountry::Map &countries);
QString text(const std::optional<QString> &text);

} // namespace StudioQmlValues
