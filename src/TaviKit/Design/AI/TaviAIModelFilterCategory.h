#pragma once

#include "TaviKit/Localization/TaviLanguage.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// The filter chips of the AI settings' model list, in chip order. The raw value is the identity.
class TaviAIModelFilterCategory
{
public:
    enum Value : quint8 {
        all,       // "all": every row
        brimstead, // "brimstead": the maker's managed gateway models
        cloud,     // "cloud": every row that does not run here
        local,     // "local": rows that run here
        installed, // "installed": rows found running here now
        reasoning, // "reasoning": deep reasoning
        vision,    // "vision": image input
    };

    constexpr TaviAIModelFilterCategory(Value value = all) : m_value(value) {}
    constexpr operator Value() const { return m_value; }
    constexpr Value value() const { return m_value; }

    QString rawValue() const;
    QString id() const { return rawValue(); }
    // Exactly one of the seven raw values, case-sensitive.
    static std::optional<TaviAIModelFilterCategory> fromRaw(const QString &raw);
    static QList<TaviAIModelFilterCategory> allCases();

    // The chip's title; "Brimstead" is the maker's name in every language.
    QString title(TaviLanguage language) const;

private:
    Value m_value;
};

Q_DECLARE_METATYPE(TaviAIModelFilterCategory)
