/*
 * Maps each provider case to its raw name, shown name, default endpoint and default model.
 * rawValue indexes kProviderNames by the enum's value, and fromRaw searches allCases for an exact
 * match. qHash hashes the raw name, so hashing follows the raw identity. The credits case reads
 * the portal host and the gateway URL afresh on each call.
 */
#include "TaviKit/AI/TaviAIProvider.h"

#include "TaviKit/Credits/TaviCreditsEndpoints.h"
#include "TaviKit/Localization/TaviText.h"

#include <QHashFunctions>

namespace {
// Indexed by Value: entry 0 is ollamaLocal, 1 openAI, 2 brimsteadCredits. A new case needs its
// name at the matching position here and an entry in allCases.
constexpr const char *kProviderNames[] = {"ollamaLocal", "openAI", "brimsteadCredits"};
// OpenAI's public API.
constexpr char kOpenAIEndpoint[] = "https://api.openai.com/v1/chat/completions";
} // namespace

QString TaviAIProvider::rawValue() const
{
    return QString::fromLatin1(kProviderNames[m_value]);
}

std::optional<TaviAIProvider> TaviAIProvider::fromRaw(const QString &raw)
{
    // A linear search over the three cases; "OpenAI" with a capital O matches none and gives
    // nullopt.
    for (const TaviAIProvider provider : allCases())
        if (raw == provider.rawValue())
            return provider;
    return std::nullopt;
}

QList<TaviAIProvider> TaviAIProvider::allCases()
{
    return {ollamaLocal, openAI, brimsteadCredits};
}

QString TaviAIProvider::displayName() const
{
    switch (m_value) {
    case ollamaLocal:
        // taviText is given an English text and then a Turkish one for each case.
        return taviText(QStringLiteral("Local Ollama (100% Offline)"), QStringLiteral("Yerel Ollama (%100 Çevrimdışı)"));
    case openAI:
        return taviText(QStringLiteral("OpenAI-Compatible (BYO Key)"), QStringLiteral("OpenAI Uyumlu (Kendi Anahtarın)"));
    case brimsteadCredits: {
        // The host is looked up on each call, so the shown name follows any change to the portal
        // host.
        const QString host = TaviCreditsEndpoints::defaultPortalHost();
        return taviText(QStringLiteral("Brimstead Credits (") + host + QLatin1Char(')'),
                        QStringLiteral("Brimstead Kredisi (") + host + QLatin1Char(')'));
    }
    }
    // Reached only when m_value holds a number outside the enum; the result is then an empty
    // string.
    return {};
}

QString TaviAIProvider::defaultEndpoint() const
{
    switch (m_value) {
    case ollamaLocal:
        return QStringLiteral("http://127.0.0.1:11434/api/chat");
    case openAI:
        return QString::fromLatin1(kOpenAIEndpoint);
    case brimsteadCredits:
        // The gateway base is resolved on each call and the chat-completions path is appended to
        // it.
        return TaviCreditsEndpoints::resolvedGatewayURL() + QStringLiteral("/v1/ai/chat/completions");
    }
    return {};
}

QString TaviAIProvider::defaultModel() const
{
    switch (m_value) {
    case ollamaLocal:
        return QStringLiteral("llama3.2");
    case openAI:
        return QStringLiteral("gpt-4o-mini");
    case brimsteadCredits:
        return QStringLiteral("brimstead-auto");
    }
    return {};
}

// Hashes the raw text, so equal cases hash alike whatever the seed.
size_t qHash(TaviAIProvider provider, size_t seed) noexcept
{
    return qHash(provider.rawValue(), seed);
}
