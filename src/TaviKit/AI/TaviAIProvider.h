#pragma once

#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// Who answers a chat completion. Its raw value is its identity and its JSON form (a string).
class TaviAIProvider
{
public:
    enum Value : quint8 {
        ollamaLocal,      // "ollamaLocal": a local Ollama server on this machine, no key
        openAI,           // "openAI": any OpenAI-compatible chat-completions endpoint, the user's own key
        brimsteadCredits, // "brimsteadCredits": the maker's credits gateway, the account token (or a key)
    };

    constexpr TaviAIProvider(Value value = ollamaLocal) : m_value(value) {}
    constexpr operator Value() const { return m_value; }
    constexpr Value value() const { return m_value; }

    QString rawValue() const;
    QString toRaw() const { return rawValue(); }
    QString id() const { return rawValue(); }
    // Exactly one of the three raw values, case-sensitive.
    static std::optional<TaviAIProvider> fromRaw(const QString &raw);
    static QList<TaviAIProvider> allCases();

    // The name people see, in the current interface language (read on every call).
    QString displayName() const;
    // The complete URL requests go to by default. The gateway's is its base URL resolved now
    // (BRIMSTEAD_API_URL, the user default, the built-in one) + "/v1/ai/chat/completions".
    QString defaultEndpoint() const;
    QString defaultModel() const;

    QJsonValue toJson() const { return rawValue(); }

private:
    Value m_value;
};

size_t qHash(TaviAIProvider provider, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(TaviAIProvider)
