#pragma once

#include "TaviKit/Utilities/TaviVersionBumpKind.h"

#include <QByteArray>
#include <QString>

#include <exception>

// A version text that does not parse, or a version move the release policy
// rejects. Its description is English only.
class TaviSemVerError : public std::exception
{
public:
    enum class Kind {
        invalidFormat,         // input
        downgradeNotAllowed,   // from, to
        multiStepJumpBlocked,  // from, to
        unexpectedBumpKind,    // expected, from, to
        componentOverflow,     // from, expected: the component is at its largest value
    };

    static TaviSemVerError invalidFormat(const QString &input);
    static TaviSemVerError downgradeNotAllowed(const QString &from, const QString &to);
    static TaviSemVerError multiStepJumpBlocked(const QString &from, const QString &to);
    static TaviSemVerError unexpectedBumpKind(TaviVersionBumpKind expected, const QString &from, const QString &to);
    static TaviSemVerError componentOverflow(TaviVersionBumpKind expected, const QString &from);

    Kind kind() const { return m_kind; }
    QString input() const { return m_input; }
    QString from() const { return m_from; }
    QString to() const { return m_to; }
    TaviVersionBumpKind expected() const { return m_expected; }

    QString description() const;
    const char *what() const noexcept override { return m_what.constData(); }

    bool operator==(const TaviSemVerError &other) const;

private:
    TaviSemVerError(Kind kind, const QString &input, const QString &from, const QString &to,
                    TaviVersionBumpKind expected);

    Kind m_kind;
    QString m_input;
    QString m_from;
    QString m_to;
    TaviVersionBumpKind m_expected;
    QByteArray m_what;
};
