#pragma once

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QJsonValue;

// One of the kit's 37 interface languages. A value type: `TaviLanguage::de`,
// `TaviLanguage::current()`, `lang.rawValue()`.
class TaviLanguage
{
public:
    enum Value : quint8 {
        ar, az, bg, ca, cs, da, de, el, en, es, fa, fi, fr, he, hi, hr, hu, id, it, ja,
        ko, ms, nb, nl, pl, ptBR, ptPT, ro, ru, sk, sv, th, tr, uk, vi, zhHans, zhHant
    };
    static constexpr int count = 37;

    constexpr TaviLanguage(Value value = en) : m_value(value) {}
    constexpr operator Value() const { return m_value; }
    constexpr Value value() const { return m_value; }

    QString rawValue() const;          // the language code ("pt-BR")
    // The identifier is the code (named apart from the Indonesian case `id`).
    QString identifier() const { return rawValue(); }
    QString nativeName() const;
    QString englishName() const;
    QString displayName() const;
    QString shortCode() const;
    bool isRTL() const;
    std::optional<TaviLanguage> fallbackParent() const;
    QLocale locale() const;

    // Exactly the 37 codes, case-sensitive.
    static std::optional<TaviLanguage> fromRaw(const QString &code);

    static QList<TaviLanguage> allCases();
    static QList<TaviLanguage> sortedCases();

    static const QString defaultsKey;           // "com.brimstead.preferredLanguage"
    static const QString systemPreferenceCode;  // "system"

    static QString storedPreferenceCode();
    static bool isFollowingSystem();
    static TaviLanguage systemResolved();
    static TaviLanguage current();
    static std::optional<TaviLanguage> match(const QString &tag);
    static TaviLanguage resolve(const QStringList &tags);
    static void setCurrent(TaviLanguage language);
    static void setFollowSystem();
    static void applyFollowSystem(const std::function<void()> &body);

    // The system's preferred language tags, in the user's order
    // (LANGUAGE, then LC_ALL / LC_MESSAGES / LANG).
    static QStringList systemPreferredLanguages();

    // JSON form: a single text value (lenient when reading: a value that is
    // not text, an empty text or "system" reads as the system language).
    static TaviLanguage fromJson(const QJsonValue &value);
    QJsonValue toJson() const;

private:
    Value m_value;
};

size_t qHash(TaviLanguage language, size_t seed = 0) noexcept;

// The process-wide sender of the in-process language-change notification
// ("com.brimstead.languageDidChange"). Emitted synchronously on the thread
// that changed the language.
class TaviLanguageNotifier : public QObject
{
    Q_OBJECT
public:
    static TaviLanguageNotifier *instance();
    static const QString notificationName;

Q_SIGNALS:
    void languageDidChange(TaviLanguage language);

private:
    TaviLanguageNotifier() = default;
};

// Explicit choice or "follow the system".
class TaviLanguageSelection
{
public:
    enum Kind { Explicit, System };

    static TaviLanguageSelection explicitLanguage(TaviLanguage language) { return {Explicit, language}; }
    static TaviLanguageSelection system() { return {System, TaviLanguage::en}; }

    Kind kind() const { return m_kind; }
    TaviLanguage language() const { return m_language; }
    TaviLanguage resolvedLanguage() const;
    static TaviLanguageSelection current();

    bool operator==(const TaviLanguageSelection &other) const;

private:
    TaviLanguageSelection(Kind kind, TaviLanguage language) : m_kind(kind), m_language(language) {}
    Kind m_kind;
    TaviLanguage m_language;
};

size_t qHash(const TaviLanguageSelection &selection, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(TaviLanguage)
