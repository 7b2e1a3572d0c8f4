#pragma once

#include "TaviKit/Localization/TaviLanguage.h"

#include <QString>

#include <exception>
#include <string>

// Why a feedback could not be sent. Form checks fail before anything is sent;
// `networkFailure` and `serverRejected` come after.
class TaviFeedbackError : public std::exception
{
public:
    enum class Kind { tooManyScreenshots, screenshotTooLarge, serverRejected, networkFailure, invalidEndpoint,
                      invalidEmail, messageTooShort };

    static TaviFeedbackError tooManyScreenshots(int max);
    static TaviFeedbackError screenshotTooLarge(int maxMB);
    static TaviFeedbackError serverRejected(const QString &detail);
    static TaviFeedbackError networkFailure(const QString &detail);
    static TaviFeedbackError invalidEndpoint() { return TaviFeedbackError(Kind::invalidEndpoint); }
    static TaviFeedbackError invalidEmail() { return TaviFeedbackError(Kind::invalidEmail); }
    static TaviFeedbackError messageTooShort() { return TaviFeedbackError(Kind::messageTooShort); }

    Kind kind() const { return m_kind; }
    int number() const { return m_number; }        // max or maxMB
    const QString &detail() const { return m_detail; }

    QString description(TaviLanguage language) const;
    // In the current interface language, read when asked.
    QString description() const { return description(TaviLanguage::current()); }
    const char *what() const noexcept override;

private:
    explicit TaviFeedbackError(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    int m_number = 0;
    QString m_detail;
    mutable std::string m_what;
};
