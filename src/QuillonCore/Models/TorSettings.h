#pragma once

#include "QuillonCore/Models/TorBridgeMode.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

// Every persisted setting of the product: one JSON object in "settings.json",
// keys equal to the field names. Fields are plain members; assigning one
// stores the value unchanged (no upper-casing, no range checks: the torrc
// generator validates ports for its callers).
struct TorSettings
{
    static constexpr qint64 currentSchemaVersion = 2;

    qint64 socksPort = 9150;
    qint64 controlPort = 9151;
    qint64 httpBridgePort = 8118;
    qint64 dnsPort = 9153;
    QString exitCountryCode = QStringLiteral("AUTO");
    bool strictExitNodes = false;
    bool enableHTTPBridge = true;
    bool autoEnableSystemSOCKSProxy = true;
    bool killSwitchAlertEnabled = true;
    TorBridgeMode bridgeMode = TorBridgeMode::disabled;
    QStringList customBridgeLines;
    bool hideDockIcon = false;
    bool startInMenuBarOnly = false;
    qint64 settingsSchemaVersion = currentSchemaVersion;

    // The default settings.
    TorSettings() = default;
    // All fourteen fields in declaration order; the exit code is stored
    // upper-cased (not trimmed), every other field unchanged.
    TorSettings(qint64 socksPort, qint64 controlPort, qint64 httpBridgePort, qint64 dnsPort,
                const QString &exitCountryCode, bool strictExitNodes, bool enableHTTPBridge,
                bool autoEnableSystemSOCKSProxy, bool killSwitchAlertEnabled, TorBridgeMode bridgeMode,
                const QStringList &customBridgeLines, bool hideDockIcon, bool startInMenuBarOnly,
                qint64 settingsSchemaVersion);

    bool operator==(const TorSettings &other) const;
    bool operator!=(const TorSettings &other) const { return !(*this == other); }

    // JSON form: all fourteen keys, every field as it holds.
    QJsonObject toJson() const;
    // Pretty-printed UTF-8 JSON with the keys in sorted order, as the settings
    // file is written.
    QByteArray toJsonData() const;

    // Strict decoding: an absent or null key takes its default; a value of
    // another JSON type, a non-integral number for an integer key or an
    // unknown bridge mode rejects the whole document (no value). Unknown keys
    // are ignored. The exit code is upper-cased; a schema version below 2 (or
    // none) forces the HTTP bridge and the automatic system proxy on; the
    // result always carries the current schema version.
    static std::optional<TorSettings> fromJson(const QJsonValue &value);
    // The same from the bytes of a settings file; not JSON, or a top level
    // that is not an object, gives no value.
    static std::optional<TorSettings> fromJsonData(const QByteArray &data);
};

Q_DECLARE_METATYPE(TorSettings)
