/*
 * Gives each bridge mode a stored raw string, a way to parse that string back, display texts in
 * English or Turkish, and a hash. kRawValues is indexed directly by m_value, so its order must
 * follow the enum's numeric values.
 */
#include "QuillonCore/Models/TorBridgeMode.h"

#include "TaviKit/Localization/TaviText.h"

#include <QHashFunctions>

namespace {
// The order is disabled, obfs4, snowflake, custom, which is the same order allCases lists.
const char *const kRawValues[] = {"disabled", "obfs4", "snowflake", "custom"};
// The Tor Project's public bridge distribution site.
const QString kBridgeSite = QStringLiteral("bridges.torproject.org");
} // namespace

QString TorBridgeMode::rawValue() const
{
    return QString::fromLatin1(kRawValues[m_value]);
}

// Does a linear, case-sensitive search: "obfs4" gives obfs4, while "OBFS4" or an empty string
// gives none.
std::optional<TorBridgeMode> TorBridgeMode::fromRaw(const QString &raw)
{
    for (const TorBridgeMode mode : allCases()) {
        if (raw == mode.rawValue())
            return mode;
    }
    return std::nullopt;
}

QList<TorBridgeMode> TorBridgeMode::allCases()
{
    return {disabled, obfs4, snowflake, custom};
}

QString TorBridgeMode::title(TaviLanguage language) const
{
    // obfs4 and Snowflake are names and read the same in both languages. Only disabled and custom
    // are translated.
    switch (m_value) {
    case disabled:
        return taviText(QStringLiteral("Disabled (Direct Tor)"), QStringLiteral("Kapalı (Doğrudan Tor)"), language);
    case obfs4:
        return QStringLiteral("obfs4");
    case snowflake:
        return QStringLiteral("Snowflake");
    case custom:
        return taviText(QStringLiteral("Custom Bridges"), QStringLiteral("Özel Köprüler"), language);
    }
    // Reached only for a value outside the four cases, and yields an empty title.
    return QString();
}

QString TorBridgeMode::subtitle(TaviLanguage language) const
{
    switch (m_value) {
    case disabled:
        return taviText(QStringLiteral("Fastest direct guard connection for unrestricted networks."),
                        QStringLiteral("Kısıtlamasız ağlar için en hızlı doğrudan giriş bağlantısı."), language);
    case obfs4:
        return taviText(
            QStringLiteral("Obfuscates Tor traffic to bypass deep packet inspection (requires obfs4proxy/lyrebird)."),
            QStringLiteral("DPI engellerini aşmak için Tor trafiğini gizler (obfs4proxy/lyrebird gerekir)."), language);
    case snowflake:
        return taviText(
            QStringLiteral("Routes traffic through ephemeral WebRTC proxies (requires snowflake-client)."),
            QStringLiteral("Trafiği geçici WebRTC vekilleri üzerinden yönlendirir (snowflake-client gerekir)."),
            language);
    case custom:
        // The bridge site's host name is inserted unchanged into both the English and the Turkish
        // sentence.
        return taviText(QStringLiteral("Paste verified bridge lines from ") + kBridgeSite + QStringLiteral("."),
                        kBridgeSite + QStringLiteral(" adresinden alınan köprü satırlarını yapıştırın."), language);
    }
    return QString();
}

// Hashes the underlying integer value, so equal modes hash equally and TorBridgeMode can serve as
// a QHash or QSet key.
size_t qHash(TorBridgeMode mode, size_t seed) noexcept
{
    return qHash(static_cast<int>(mode.value()), seed);
}
