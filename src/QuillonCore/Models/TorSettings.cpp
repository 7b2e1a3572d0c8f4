/*
 * Converts application settings to and from JSON objects and bytes. toJson writes every field.
 * fromJson starts from a default TorSettings, overlays each key it finds, migrates legacy files
 * and stamps the current schema version, so a file that is loaded and saved again comes out
 * upgraded. fromJsonData parses bytes and hands the object to fromJson.
 */
#include "QuillonCore/Models/TorSettings.h"

#include "TaviKit/Utilities/TaviJsonObjectReader.h"

#include <QJsonArray>
#include <QJsonDocument>

// Upper-cases the exit country code, as fromJson also does, so "de" and "DE" give equal settings.
TorSettings::TorSettings(qint64 socksPort_, qint64 controlPort_, qint64 httpBridgePort_, qint64 dnsPort_,
                         const QString &exitCountryCode_, bool strictExitNodes_, bool enableHTTPBridge_,
                         bool autoEnableSystemSOCKSProxy_, bool killSwitchAlertEnabled_, TorBridgeMode bridgeMode_,
                         const QStringList &customBridgeLines_, bool hideDockIcon_, bool startInMenuBarOnly_,
                         qint64 settingsSchemaVersion_)
    : socksPort(socksPort_)
    , controlPort(controlPort_)
    , httpBridgePort(httpBridgePort_)
    , dnsPort(dnsPort_)
    , exitCountryCode(exitCountryCode_.toUpper())
    , strictExitNodes(strictExitNodes_)
    , enableHTTPBridge(enableHTTPBridge_)
    , autoEnableSystemSOCKSProxy(autoEnableSystemSOCKSProxy_)
    , killSwitchAlertEnabled(killSwitchAlertEnabled_)
    , bridgeMode(bridgeMode_)
    , customBridgeLines(customBridgeLines_)
    , hideDockIcon(hideDockIcon_)
    , startInMenuBarOnly(startInMenuBarOnly_)
    , settingsSchemaVersion(settingsSchemaVersion_)
{
}

bool TorSettings::operator==(const TorSettings &o) const
{
    // Compares the fourteen fields the constructor takes, including the schema version.
    return socksPort == o.socksPort && controlPort == o.controlPort && httpBridgePort == o.httpBridgePort
        && dnsPort == o.dnsPort && exitCountryCode == o.exitCountryCode && strictExitNodes == o.strictExitNodes
        && enableHTTPBridge == o.enableHTTPBridge && autoEnableSystemSOCKSProxy == o.autoEnableSystemSOCKSProxy
        && killSwitchAlertEnabled == o.killSwitchAlertEnabled && bridgeMode == o.bridgeMode
        && customBridgeLines == o.customBridgeLines && hideDockIcon == o.hideDockIcon
        && startInMenuBarOnly == o.startInMenuBarOnly && settingsSchemaVersion == o.settingsSchemaVersion;
}

QJsonObject TorSettings::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("socksPort"), socksPort);
    object.insert(QStringLiteral("controlPort"), controlPort);
    object.insert(QStringLiteral("httpBridgePort"), httpBridgePort);
    object.insert(QStringLiteral("dnsPort"), dnsPort);
    object.insert(QStringLiteral("exitCountryCode"), exitCountryCode);
    object.insert(QStringLiteral("strictExitNodes"), strictExitNodes);
    object.insert(QStringLiteral("enableHTTPBridge"), enableHTTPBridge);
    object.insert(QStringLiteral("autoEnableSystemSOCKSProxy"), autoEnableSystemSOCKSProxy);
    object.insert(QStringLiteral("killSwitchAlertEnabled"), killSwitchAlertEnabled);
    // The bridge mode is written as its raw text, the same form fromJson reads back with fromRaw.
    object.insert(QStringLiteral("bridgeMode"), bridgeMode.rawValue());
    // An empty list is written as [] rather than left out.
    object.insert(QStringLiteral("customBridgeLines"), QJsonArray::fromStringList(customBridgeLines));
    object.insert(QStringLiteral("hideDockIcon"), hideDockIcon);
    object.insert(QStringLiteral("startInMenuBarOnly"), startInMenuBarOnly);
    object.insert(QStringLiteral("settingsSchemaVersion"), settingsSchemaVersion);
    return object;
}

QByteArray TorSettings::toJsonData() const
{
    // QJsonObject keeps its keys sorted, so the indented form is the sorted,
    // pretty-printed file layout.
    return QJsonDocument(toJson()).toJson(QJsonDocument::Indented);
}

std::optional<TorSettings> TorSettings::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    // Absent or null keys keep their defaults; a present value of the wrong
    // type fails the reader, and so the whole document.
    TaviJsonObjectReader r(value.toObject());
    TorSettings s;

    // A missing version means a file from before versioning.
    const bool legacy = r.optionalInt64("settingsSchemaVersion").value_or(1) < 2;
    s.socksPort = r.optionalInt64("socksPort").value_or(s.socksPort);
    s.controlPort = r.optionalInt64("controlPort").value_or(s.controlPort);
    s.httpBridgePort = r.optionalInt64("httpBridgePort").value_or(s.httpBridgePort);
    s.dnsPort = r.optionalInt64("dnsPort").value_or(s.dnsPort);
    // Upper-cased so that "de" in the file loads as "DE", as in the constructor.
    s.exitCountryCode = r.optionalString("exitCountryCode").value_or(s.exitCountryCode).toUpper();
    s.strictExitNodes = r.optionalBoolean("strictExitNodes").value_or(s.strictExitNodes);
    // Read even for legacy files, so a mistyped value there still fails the document.
    const bool httpBridge = r.optionalBoolean("enableHTTPBridge").value_or(true);
    // Legacy files never read this key, and both options come out true whatever the file stored.
    const bool autoProxy = legacy ? true : r.optionalBoolean("autoEnableSystemSOCKSProxy").value_or(true);
    s.enableHTTPBridge = legacy ? true : httpBridge;
    s.autoEnableSystemSOCKSProxy = autoProxy;
    s.killSwitchAlertEnabled = r.optionalBoolean("killSwitchAlertEnabled").value_or(s.killSwitchAlertEnabled);
    // A missing key falls back to the default mode's raw value. Unknown text such as "Obfs4" gives
    // nullopt and fails the load below.
    const std::optional<TorBridgeMode> mode =
        TorBridgeMode::fromRaw(r.optionalString("bridgeMode").value_or(s.bridgeMode.rawValue()));
    // Only a present key replaces the default list; an absent key keeps it.
    if (r.has("customBridgeLines"))
        s.customBridgeLines = r.strings("customBridgeLines");
    s.hideDockIcon = r.optionalBoolean("hideDockIcon").value_or(s.hideDockIcon);
    s.startInMenuBarOnly = r.optionalBoolean("startInMenuBarOnly").value_or(s.startInMenuBarOnly);
    // Both checks come after every read, so a failed load never returns settings with only some
    // keys applied.
    if (!r.ok() || !mode)
        return std::nullopt;
    s.bridgeMode = *mode;
    // Always the current version, whatever the file said, so writing these settings back records
    // the upgrade.
    s.settingsSchemaVersion = currentSchemaVersion;
    return s;
}

std::optional<TorSettings> TorSettings::fromJsonData(const QByteArray &data)
{
    // When parseObject gives nothing, no JSON object was read from the bytes, and nothing is
    // returned.
    const std::optional<QJsonObject> object = TaviJsonObjectReader::parseObject(data);
    if (!object)
        return std::nullopt;
    return fromJson(*object);
}
