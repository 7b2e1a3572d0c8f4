/*
 * Converts the view model's records into the QVariant maps and lists that QML reads. Most records
 * go through their own toJson() turned into a QVariantMap, and their lists go through one template
 * helper. Connection state, app profiles, ports and hop countries are built key by key here. An
 * absent optional becomes an empty map or an empty text.
 */
#include "QuillonApp/ViewModels/StudioQmlValues.h"

namespace StudioQmlValues {

namespace {

// Each record's JSON object, in order.
template <typename Record>
QVariantList jsonObjects(const QList<Record> &records)
{
    // Reserving up front sizes the list once, and appending keeps the records in their input
    // order.
    QVariantList list;
    list.reserve(records.size());
    for (const Record &record : records)
        list.append(record.toJson().toVariantMap());
    return list;
}

} // namespace

QString connectionKind(const TorConnectionState &state)
{
    switch (state.kind()) {
    case TorConnectionState::stopped:
        return QStringLiteral("stopped");
    case TorConnectionState::missingBinary:
        return QStringLiteral("missingBinary");
    case TorConnectionState::bootstrapping:
        return QStringLiteral("bootstrapping");
    case TorConnectionState::connected:
        return QStringLiteral("connected");
    case TorConnectionState::reconnecting:
        return QStringLiteral("reconnecting");
    case TorConnectionState::error:
        return QStringLiteral("error");
    }
    // Reached only for a kind outside the listed cases; QML then sees an empty kind.
    return QString();
}

QVariantMap connectionState(const TorConnectionState &state)
{
    // Progress, summary and message are taken as the state stores them, whatever the kind.
    return {{QStringLiteral("kind"), connectionKind(state)},
            {QStringLiteral("progress"), state.progress()},
            {QStringLiteral("summary"), state.summary()},
            {QStringLiteral("message"), state.message()}};
}

QVariantMap settings(const TorSettings &settings)
{
    return settings.toJson().toVariantMap();
}

QVariantMap circuit(const std::optional<TorCircuit> &circuit)
{
    // nullopt gives an empty QVariantMap rather than a null QVariant.
    return circuit ? circuit->toJson().toVariantMap() : QVariantMap();
}

QVariantList circuits(const QList<TorCircuit> &circuits)
{
    return jsonObjects(circuits);
}

QVariantList streams(const QList<TorStream> &streams)
{
    return jsonObjects(streams);
}

QVariantMap trafficSnapshot(const TorTrafficSnapshot &snapshot)
{
    return snapshot.toJson().toVariantMap();
}

QVariantList trafficHistory(const QList<TorTrafficSnapshot> &history)
{
    return jsonObjects(history);
}

QVariantMap leakCheckResult(const std::optional<TorLeakCheckResult> &result)
{
    return result ? result->toJson().toVariantMap() : QVariantMap();
}

QVariantMap exitCountry(const TorExitCountry &country)
{
    return country.toJson().toVariantMap();
}

QVariantList appProfiles(const QList<TorAppProfile> &profiles)
{
    QVariantList list;
    list.reserve(profiles.size());
    // Each profile is built field by field here, not through a toJson. A field added to
    // TorAppProfile reaches QML only once it is added to this map.
    for (const TorAppProfile &p : profiles) {
        list.append(QVariantMap{{QStringLiteral("id"), p.id},
                                {QStringLiteral("name"), p.name},
                                {QStringLiteral("symbolName"), p.symbolName},
                                {QStringLiteral("categoryEN"), p.categoryEN},
                                {QStringLiteral("categoryTR"), p.categoryTR},
                                {QStringLiteral("summaryEN"), p.summaryEN},
                                {QStringLiteral("summaryTR"), p.summaryTR},
                                {QStringLiteral("snippet"), p.snippet},
                                {QStringLiteral("usesHTTPBridge"), p.usesHTTPBridge}});
    }
    return list;
}

QVariantMap ports(const std::optional<StudioPorts> &ports)
{
    // With no ports yet, QML sees no socksPort key at all rather than zeros.
    if (!ports)
        return {};
    return {{QStringLiteral("socksPort"), ports->socksPort},
            {QStringLiteral("controlPort"), ports->controlPort},
            {QStringLiteral("httpBridgePort"), ports->httpBridgePort},
            {QStringLiteral("dnsPort"), ports->dnsPort}};
}

QVariantMap hopCountries(const StudioHopCountry::Map &countries)
{
    QVariantMap map;
    // Each entry is copied across unchanged, key and value.
    for (auto it = countries.cbegin(); it != countries.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

QString text(const std::optional<QString> &text)
{
    // nullopt and an empty text both reach QML as an empty string.
    return text.value_or(QString());
}

} // namespace StudioQmlValues
