#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// How well a model fits this machine's memory (see TaviAIModelSpec::ramFit). No JSON form.
class TaviAIRamFit
{
public:
    enum Value : quint8 {
        comfortable, // "comfortable": at least the recommended memory
        tight,       // "tight": the minimum, not the recommended memory
        exceeds,     // "exceeds": less than the minimum
        cloud,       // "cloud": not a model that runs here
    };

    constexpr TaviAIRamFit(Value value = comfortable) : m_value(value) {}
    constexpr operator Value() const { return m_value; }
    constexpr Value value() const { return m_value; }

    QString rawValue() const;
    QString toRaw() const { return rawValue(); }
    // Exactly one of the four raw values, case-sensitive.
    static std::optional<TaviAIRamFit> fromRaw(const QString &raw);
    static QList<TaviAIRamFit> allCases();

private:
    Value m_value;
};

size_t qHash(TaviAIRamFit fit, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(TaviAIRamFit)
