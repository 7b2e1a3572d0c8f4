/*
 * Holds the feedback button's inputs and opens the feedback page from them when triggered. Each
 * setter returns early on an unchanged value, so its signal fires only on a real change. A new
 * language emits textsChanged because the tooltip and title are read in it; every other input
 * emits inputsChanged. The raw-string setters used from QML ignore text that does not parse.
 */
#include "TaviKit/Design/Badge/TaviFeedbackButtonModel.h"

#include "TaviKit/Cloud/TaviFeedbackService.h"
#include "TaviKit/Localization/TaviText.h"

// Keeps the member defaults: empty name and version, the feature kind, the current language, no
// base URL and the compact icon.
TaviFeedbackButtonModel::TaviFeedbackButtonModel(QObject *parent)
    : QObject(parent)
{
}

TaviFeedbackButtonModel::TaviFeedbackButtonModel(const QString &appName, const TaviAppVersion &version,
                                                 TaviFeedbackKind kind, TaviLanguage language, Style style,
                                                 QObject *parent)
    : QObject(parent)
    , m_appName(appName)
    , m_version(version)
    , m_kind(kind)
    , m_language(language)
    , m_style(style)
{
}

void TaviFeedbackButtonModel::setAppName(const QString &name)
{
    if (m_appName == name)
        return;
    m_appName = name;
    Q_EMIT inputsChanged();
}

// Replaces only the short version inside the stored version; the rest of it is kept.
void TaviFeedbackButtonModel::setShortVersion(const QString &shortVersion)
{
    if (m_version.shortVersion == shortVersion)
        return;
    m_version.shortVersion = shortVersion;
    Q_EMIT inputsChanged();
}

void TaviFeedbackButtonModel::setVersion(const TaviAppVersion &version)
{
    if (m_version == version)
        return;
    m_version = version;
    Q_EMIT inputsChanged();
}

void TaviFeedbackButtonModel::setKind(TaviFeedbackKind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    Q_EMIT inputsChanged();
}

void TaviFeedbackButtonModel::setKindRaw(const QString &raw)
{
    // A raw value that is not a known kind leaves the kind as it was and emits nothing.
    if (const auto kind = TaviFeedbackKind::fromRaw(raw))
        setKind(*kind);
}

void TaviFeedbackButtonModel::setLanguage(TaviLanguage language)
{
    if (m_language == language)
        return;
    m_language = language;
    Q_EMIT textsChanged();
}

void TaviFeedbackButtonModel::setLanguageCode(const QString &code)
{
    if (const auto language = TaviLanguage::fromRaw(code))
        setLanguage(*language);
}

void TaviFeedbackButtonModel::setBaseURL(const QString &url)
{
    // An empty string is stored as no value, so clearing the address and never setting it compare
    // equal and emit nothing.
    const std::optional<QString> value = url.isEmpty() ? std::nullopt : std::optional<QString>(url);
    if (m_baseURL == value)
        return;
    m_baseURL = value;
    Q_EMIT inputsChanged();
}

void TaviFeedbackButtonModel::setStyle(Style style)
{
    if (m_style == style)
        return;
    m_style = style;
    Q_EMIT inputsChanged();
}

// Static so the text can be had in any language without a model; the property getter passes the
// model's own language.
QString TaviFeedbackButtonModel::tooltip(TaviLanguage language)
{
    return taviText(QStringLiteral("Listening to you — Report a bug or share an idea"),
                    QStringLiteral("Sizi dinliyoruz — Hata bildir veya fikir paylaş"), language);
}

QString TaviFeedbackButtonModel::labeledTitle(TaviLanguage language)
{
    return taviText(QStringLiteral("Send Feedback & Ideas"), QStringLiteral("Geri Bildirim & Fikir Gönder"), language);
}

// Only the short version is passed on, and the base URL as an optional that is empty when none was
// set.
void TaviFeedbackButtonModel::trigger() const
{
    TaviFeedbackService::openInBrowser(m_appName, m_version.shortVersion, m_kind, m_language, m_baseURL);
}
