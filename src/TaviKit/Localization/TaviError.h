#pragma once

#include "TaviKit/Localization/TaviLanguage.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <utility>

// The base of every error the kit and the engine throw. Catch it to show any of
// them: `description(language)` is the text for people, `what()` the English
// text for logs and crash reports.
//
// `what()` is fixed once, in English, when the error is made: it never changes,
// never allocates and does not read the interface language, so any thread may
// call it at any time.
class TaviError : public std::exception
{
public:
    // The text in `language` (English for errors that speak English only).
    virtual QString description(TaviLanguage language) const = 0;
    // The text in the current interface language, read when asked.
    QString description() const { return description(m_englishOnly ? TaviLanguage(TaviLanguage::en) : TaviLanguage::current()); }
    const char *what() const noexcept override { return m_what.constData(); }

protected:
    TaviError(const QString &english, bool englishOnly) : m_what(english.toUtf8()), m_englishOnly(englishOnly) {}

private:
    QByteArray m_what;
    bool m_englishOnly;
};

// An error of one `Kind` with the values its texts need (`Payload`, a plain
// struct with a defaulted ==). Errors of the same kind and payload are equal.
//
// `Derived` writes its texts in one private static function, befriending this
// template (`friend TaviErrorOf;`):
//     static QString describe(Kind kind, const Payload &payload, TaviLanguage language);
// or, for an error that speaks English only,
//     static QString describe(Kind kind, const Payload &payload);
template <typename Derived, typename KindType, typename PayloadType>
class TaviErrorOf : public TaviError
{
public:
    using Kind = KindType;
    using Payload = PayloadType;

    Kind kind() const { return m_kind; }
    const Payload &payload() const { return m_payload; }

    using TaviError::description;
    QString description(TaviLanguage language) const final { return text(m_kind, m_payload, language); }

    bool operator==(const TaviErrorOf &other) const { return m_kind == other.m_kind && m_payload == other.m_payload; }

protected:
    TaviErrorOf(Kind kind, Payload payload)
        : TaviError(text(kind, payload, TaviLanguage::en), isEnglishOnly())
        , m_kind(kind)
        , m_payload(std::move(payload))
    {
    }

private:
    static constexpr bool isEnglishOnly()
    {
        return requires(Kind kind, const Payload &payload) { Derived::describe(kind, payload); };
    }

    static QString text(Kind kind, const Payload &payload, [[maybe_unused]] TaviLanguage language)
    {
        if constexpr (isEnglishOnly())
            return Derived::describe(kind, payload);
        else
            return Derived::describe(kind, payload, language);
    }

    Kind m_kind;
    Payload m_payload;
};
