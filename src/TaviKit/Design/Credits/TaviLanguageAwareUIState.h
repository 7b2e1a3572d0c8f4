#pragma once

#include "TaviKit/Localization/TaviLanguage.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The base of a credits presenter that re-renders when the interface language changes while its
// view is shown. Each language change bumps `languageRevision` by one, one event-loop turn after
// the notification (a queued call that does nothing once the object is gone), and then calls
// languageChanged() for the subclass to publish its texts anew.
//
// The language shown is the override when one is set, else TaviLanguage::current(), read anew on
// every render.
class TaviLanguageAwareUIState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The base of the credits presenters")
    Q_PROPERTY(int languageRevision READ languageRevision NOTIFY languageRevisionChanged)
    // The override's language code; "" when the current language is followed.
    Q_PROPERTY(QString languageOverride READ languageOverrideCode WRITE setLanguageOverrideCode
                   NOTIFY languageOverrideChanged)

public:
    explicit TaviLanguageAwareUIState(QObject *parent = nullptr);
    ~TaviLanguageAwareUIState() override;

    int languageRevision() const { return m_languageRevision; }
    std::optional<TaviLanguage> languageOverride() const { return m_languageOverride; }
    void setLanguageOverride(std::optional<TaviLanguage> language);
    QString languageOverrideCode() const;
    // An unknown code clears the override.
    void setLanguageOverrideCode(const QString &code);
    // The override, else the current interface language.
    TaviLanguage resolvedLanguage() const;

Q_SIGNALS:
    void languageRevisionChanged();
    void languageOverrideChanged();

protected:
    // Called after every revision step and override change: publish the texts again.
    virtual void languageChanged() {}

private:
    void bumpRevision();

    int m_languageRevision = 0;
    std::optional<TaviLanguage> m_languageOverride;
};
