#pragma once

#include "TaviKit/Localization/TaviLanguage.h"

#include <QString>

#include <exception>
#include <string>

// The vocabulary in which the kit reports trouble with external programs.
// The runner itself raises only `cancelled`; callers use the other two kinds to
// report a missing executable or a failed exit in the same words.
class TaviProcessError : public std::exception
{
public:
    enum class Kind { binaryNotFound, nonZeroExit, cancelled };

    static TaviProcessError binaryNotFound(const QString &name);
    static TaviProcessError nonZeroExit(int code, const QString &stderrText);
    static TaviProcessError cancelled();

    Kind kind() const { return m_kind; }
    const QString &name() const { return m_name; }
    int code() const { return m_code; }
    const QString &stderrText() const { return m_stderr; }

    QString description(TaviLanguage language) const;
    QString description() const { return description(TaviLanguage::current()); }
    const char *what() const noexcept override;

private:
    explicit TaviProcessError(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    QString m_name;
    int m_code = 0;
    QString m_stderr;
    mutable std::string m_what;
};
