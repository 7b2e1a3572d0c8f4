#pragma once

#include "TaviKit/Localization/TaviLanguage.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The choices of the language picker and the language menu button: "System
// Language (<native name>)", a divider, then every interface language by its
// English name. A choice is stored through TaviLanguage first and then reported
// to the owner, always as a concrete language: choosing the system entry keeps
// "system" stored even when the owner sets the reported language as current.
class TaviLanguagePickerModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    // The owner's language (its code): selects the checked row and the language
    // of the model's own texts.
    Q_PROPERTY(QString language READ languageCode WRITE setLanguageCode NOTIFY languageChanged)
    // Empty: "Language" in the model's language.
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY textsChanged)
    Q_PROPERTY(bool showTitle READ showTitle WRITE setShowTitle NOTIFY showTitleChanged)
    Q_PROPERTY(bool isFollowingSystem READ isFollowingSystem NOTIFY followingSystemChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QString systemEntryLabel READ systemEntryLabel NOTIFY textsChanged)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY textsChanged)
    Q_PROPERTY(QString chipCode READ chipCode NOTIFY languageChanged)
    Q_PROPERTY(bool isRightToLeft READ isRightToLeft NOTIFY languageChanged)
    Q_PROPERTY(QString localeName READ localeName NOTIFY languageChanged)

public:
    enum Role { LabelRole = Qt::UserRole + 1, KindRole, CodeRole, CheckedRole };
    enum Kind { SystemEntry, Divider, LanguageEntry };
    Q_ENUM(Kind)

    static constexpr int systemRow = 0;
    static constexpr int firstLanguageRow = 2;
    static constexpr qreal untitledMinimumWidth = 190;
    static constexpr qreal untitledMaximumWidth = 260;

    explicit TaviLanguagePickerModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    TaviLanguage language() const { return m_language; }
    void setLanguage(TaviLanguage language);
    QString languageCode() const { return m_language.rawValue(); }
    void setLanguageCode(const QString &code);
    QString title() const;
    void setTitle(const QString &title);
    bool showTitle() const { return m_showTitle; }
    void setShowTitle(bool show);
    bool isFollowingSystem() const { return m_followingSystem; }
    int currentIndex() const;
    QString systemEntryLabel() const { return systemEntryLabel(m_language); }
    // "System Language (<native name of the system language now>)" in `language`.
    static QString systemEntryLabel(TaviLanguage language);
    // A language's row label: its display name, with a native name in a right-to-left script
    // isolated (U+2068 ... U+2069) so that the label keeps its order wherever it is drawn:
    // "العربية (Arabic)", never "(Arabic) العربية".
    static QString rowLabel(TaviLanguage language);
    QString tooltip() const;
    QString chipCode() const { return m_language.shortCode(); }
    bool isRightToLeft() const { return m_language.isRTL(); }
    QString localeName() const { return m_language.rawValue(); }

    // Called with every choice, after it has been stored (C++ owners).
    void setOnSelect(std::function<void(TaviLanguage)> onSelect) { m_onSelect = std::move(onSelect); }

    // The language a row stands for; nothing for the system entry and the divider.
    std::optional<TaviLanguage> languageAt(int row) const;

    Q_INVOKABLE void chooseRow(int row);
    Q_INVOKABLE void chooseSystem();
    Q_INVOKABLE void chooseLanguage(const QString &code);
    void chooseLanguage(TaviLanguage language);
    // Reads the stored preference again (each time the control is shown).
    Q_INVOKABLE void syncFromDefaults();

Q_SIGNALS:
    void languageChanged();
    void textsChanged();
    void showTitleChanged();
    void followingSystemChanged();
    void currentIndexChanged();
    // A choice, as a concrete language code (QML owners).
    void languageSelected(const QString &code);

private:
    void setFollowingSystem(bool following);
    void report(TaviLanguage language);
    void refreshChecks();

    QList<TaviLanguage> m_languages;
    TaviLanguage m_language;
    QString m_title;
    bool m_showTitle = true;
    bool m_followingSystem = true;
    std::function<void(TaviLanguage)> m_onSelect;
};
