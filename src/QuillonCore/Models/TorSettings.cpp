#include "TorSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <limits>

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
    object.insert(QStringLiteral("bridgeMode"), bridgeMode.rawValue());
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

namespace {

// Reads one key by the file's rules. Returns false when the document must be
// rejected; leaves `out` untouched when the key is absent or null.
class Reader
{
public:
    explicit Reader(const QJsonObject &object) : m_object(object) {}

    bool integer(const char *key, qint64 &out) const
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return true;
        if (!v.isDouble())
            return false;
        constexpr qint64 sentinel = std::numeric_limits<qint64>::min();
        const qint64 n = v.toInteger(sentinel);
        if (n == sentinel) {
            // Either the sentinel itself or not a whole number in range.
            const double d = v.toDouble();
            if (d != static_cast<double>(sentinel))
                return false;
        }
        out = n;
        return true;
    }

    bool boolean(const char *key, bool &out) const
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return true;
        if (!v.isBool())
            return false;
        out = v.toBool();
        return true;
    }

    bool string(const char *key, QString &out) const
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return true;
        if (!v.isString())
            return false;
        out = v.toString();
        return true;
    }

    bool stringList(const char *key, QStringList &out) const
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return true;
        if (!v.isArray())
            return false;
        QStringList list;
        for (const QJsonValue &item : v.toArray()) {
            if (!item.isString())
                return false;
            list.append(item.toString());
        }
        out = list;
        return true;
    }

private:
    QJsonObject m_object;
};

} // namespace

std::optional<TorSettings> TorSettings::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const Reader r(value.toObject());
    TorSettings s;

    // A missing version means a file from before versioning.
    qint64 schema = 1;
    if (!r.integer("settingsSchemaVersion", schema))
        return std::nullopt;
    const bool legacy = schema < 2;

    QString mode = s.bridgeMode.rawValue();
    bool httpBridge = s.enableHTTPBridge;
    bool autoProxy = s.autoEnableSystemSOCKSProxy;
    if (!r.integer("socksPort", s.socksPort) || !r.integer("controlPort", s.controlPort)
        || !r.integer("httpBridgePort", s.httpBridgePort) || !r.integer("dnsPort", s.dnsPort)
        || !r.string("exitCountryCode", s.exitCountryCode) || !r.boolean("strictExitNodes", s.strictExitNodes)
        || !r.boolean("enableHTTPBridge", httpBridge)
        || (!legacy && !r.boolean("autoEnableSystemSOCKSProxy", autoProxy))
        || !r.boolean("killSwitchAlertEnabled", s.killSwitchAlertEnabled) || !r.string("bridgeMode", mode)
        || !r.stringList("customBridgeLines", s.customBridgeLines) || !r.boolean("hideDockIcon", s.hideDockIcon)
        || !r.boolean("startInMenuBarOnly", s.startInMenuBarOnly)) {
        return std::nullopt;
    }
    const std::optional<TorBridgeMode> bridgeMode = TorBridgeMode::fromRaw(mode);
    if (!bridgeMode)
        return std::nullopt;
    s.bridgeMode = *bridgeMode;
    s.exitCountryCode = s.exitCountryCode.toUpper();
    s.enableHTTPBridge = legacy ? true : httpBridge;
    s.autoEnableSystemSOCKSProxy = legacy ? true : autoProxy;
    s.settingsSchemaVersion = currentSchemaVersion;
    return s;
}

std::optional<TorSettings> TorSettings::fromJsonData(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return fromJson(document.object());
}
