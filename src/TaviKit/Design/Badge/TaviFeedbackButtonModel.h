#pragma once

#include "TaviKit/Utilities/TaviAppVersion.h"
#include "TaviKit/Cloud/TaviFeedbackKind.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The feedback button: opens the maker's feedback page for the application in
// the default browser, either as a compact icon capsule or as a labelled pill.
class TaviFeedbackButtonModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString appName READ appName WRITE setAppName NOTIFY inputsChanged)
    Q_PROPERTY(QString shortVersion READ shortVersion WRITE setShortVersion NOTIFY inputsChanged)
    // A feedback kind's raw value ("feature" by default).
    Q_PROPERTY(QString kind READ kindRaw WRITE setKindRaw NOTIFY inputsChanged)
    Q_PROPERTY(QString language READ languageCode WRITE setLanguageCode NOTIFY textsChanged)
    // Empty: the kit's configured feedback site.
    Q_PROPERTY(QString baseURL READ baseURL WRITE setBaseURL NOTIFY inputsChanged)
    Q_PROPERTY(Style style READ style WRITE setStyle NOTIFY inputsChanged)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY textsChanged)
    Q_PROPERTY(QString labeledTitle READ labeledTitle NOTIFY textsChanged)

public:
    enum Style { CompactIcon, LabeledPill };
    Q_ENUM(Style)

    explicit TaviFeedbackButtonModel(QObject *parent = nullptr);
    // A button for this application and version, with the kit's site.
    TaviFeedbackButtonModel(const QString &appName, const TaviAppVersion &version, TaviFeedbackKind kind,
                            TaviLanguage language, Style style, QObject *parent = nullptr);

    QString appName() const { return m_appName; }
    void setAppName(const QString &name);
    QString shortVersion() const { return m_version.shortVersion; }
    void setShortVersion(const QString &shortVersion);
    void setVersion(const TaviAppVersion &version);
    TaviFeedbackKind kind() const { return m_kind; }
    void setKind(TaviFeedbackKind kind);
    QString kindRaw() const { return m_kind.rawValue(); }
    void setKindRaw(const QString &raw);
    TaviLanguage language() const { return m_language; }
    void setLanguage(TaviLanguage language);
    QString languageCode() const { return m_language.rawValue(); }
    void setLanguageCode(const QString &code);
    QString baseURL() const { return m_baseURL.value_or(QString()); }
    void setBaseURL(const QString &url);
    Style style() const { return m_style; }
    void setStyle(Style style);

    // Tooltip of both looks, accessibility label of the compact one.
    QString tooltip() const { return tooltip(m_language); }
    QString labeledTitle() const { return labeledTitle(m_language); }
    static QString tooltip(TaviLanguage language);
    static QString labeledTitle(TaviLanguage language);

    // Opens the feedback page; does nothing when no address can be formed.
    Q_INVOKABLE void trigger() const;

Q_SIGNALS:
    void inputsChanged();
    void textsChanged();

private:
    QString m_appName;
    TaviAppVersion m_version{QString(), QString()};
    TaviFeedbackKind m_kind = TaviFeedbackKind::feature;
    TaviLanguage m_language = TaviLanguage::current();
    std::optional<QString> m_baseURL;
    Style m_style = CompactIcon;
};
