/*
 * Declares the exception thrown when an override pack cannot be read, decompressed or decoded,
 * keeping the file path and the underlying detail.
 */
#pragma once

#include "TaviKit/Localization/TaviLanguage.h"

#include <QByteArray>
#include <QString>

#include <exception>

// Why an override pack could not be loaded.
class TaviLocalizationError : public std::exception
{
public:
    enum class Kind { readFailed, decompressionFailed, decodingFailed };

    TaviLocalizationError(Kind kind, const QString &path, const QString &detail);

    Kind kind() const { return m_kind; }
    QString path() const { return m_path; }
    QString detail() const { return m_detail; }
    QString description(TaviLanguage language) const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QString m_path;
    QString m_detail;
    // English description as UTF-8, built in the constructor; what() returns its buffer.
    QByteArray m_what;
};
