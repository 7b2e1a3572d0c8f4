#pragma once

#include "TaviKit/Localization/TaviLanguage.h"

#include <QList>
#include <QString>

#include <optional>

// What a feedback is about.
class TaviFeedbackKind
{
public:
    enum Value : quint8 { bug, feature, newApp, general };

    constexpr TaviFeedbackKind(Value value = general) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    // "bug", "feature", "new_app", "general"; also the identity in lists.
    QString rawValue() const;
    QString id() const { return rawValue(); }
    // Exact, case-sensitive match of a raw value.
    static std::optional<TaviFeedbackKind> fromRaw(const QString &raw);
    static QList<TaviFeedbackKind> allCases() { return {bug, feature, newApp, general}; }

    // The name of the symbol image the views show for the kind.
    QString symbolName() const;
    QString title(TaviLanguage language) const;

private:
    Value m_value;
};
