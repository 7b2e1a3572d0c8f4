/*
 * Maps the four feedback kinds to their wire names, symbol image names and localized titles.
 * fromRaw() inverts rawValue() by trying each case from allCases() in turn.
 */
#include "TaviKit/Cloud/TaviFeedbackKind.h"

#include "TaviKit/Localization/TaviText.h"

QString TaviFeedbackKind::rawValue() const
{
    switch (m_value) {
    case bug: return QStringLiteral("bug");
    case feature: return QStringLiteral("feature");
    case newApp: return QStringLiteral("new_app");
    case general: return QStringLiteral("general");
    }
    // Only a value outside the four enumerators gets here; it yields an empty name.
    return {};
}

std::optional<TaviFeedbackKind> TaviFeedbackKind::fromRaw(const QString &raw)
{
    // For example, "new_app" matches newApp on the third try, while "New_App" or an empty text
    // matches nothing and gives nullopt.
    for (TaviFeedbackKind kind : allCases()) {
        if (kind.rawValue() == raw)
            return kind;
    }
    return std::nullopt;
}

QString TaviFeedbackKind::symbolName() const
{
    switch (m_value) {
    case bug: return QStringLiteral("ladybug.fill");
    case feature: return QStringLiteral("sparkles");
    case newApp: return QStringLiteral("lightbulb.fill");
    case general: return QStringLiteral("bubble.left.and.bubble.right.fill");
    }
    return {};
}

QString TaviFeedbackKind::title(TaviLanguage language) const
{
    switch (m_value) {
    case bug: return taviText(QStringLiteral("Bug Report"), QStringLiteral("Hata Bildirimi"), language);
    case feature:
        return taviText(QStringLiteral("Feature & Improvement"), QStringLiteral("Özellik & İyileştirme"), language);
    case newApp: return taviText(QStringLiteral("New App Idea"), QStringLiteral("Yeni Program Fikri"), language);
    case general: return taviText(QStringLiteral("General Feedback"), QStringLiteral("Genel Görüş"), language);
    }
    return {};
}
