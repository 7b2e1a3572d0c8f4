/*
 * An exception for a file that could not be checksummed. It carries the failure kind, the path and
 * the system's detail text, and it formats them in a chosen language.
 */
#pragma once

#include "TaviKit/Localization/TaviLanguage.h"

#include <QByteArray>
#include <QString>

#include <exception>

// A file that could not be checksummed.
class TaviChecksumError : public std::exception
{
public:
    enum class Kind { attributesUnreadable, openFailed, readFailed };

    TaviChecksumError(Kind kind, const QString &path, const QString &detail);

    Kind kind() const { return m_kind; }
    QString path() const { return m_path; }
    QString description(TaviLanguage language) const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QString m_path;
    QString m_detail;
    // Holds the English description as UTF-8 for what().
    QByteArray m_what;
};
