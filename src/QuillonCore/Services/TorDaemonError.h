/*
 * An exception that carries a kind and an optional detail text, and it can only be built through
 * its four static factories because the constructor is private. Its description is produced when
 * asked for, and what() caches a UTF-8 copy.
 */
#pragma once

#include "TaviKit/Localization/TaviLanguage.h"

#include <QString>

#include <exception>
#include <string>

// Errors of the daemon supervisor; descriptions follow the interface language
// at the moment they are asked for.
class TorDaemonError : public std::exception
{
public:
    enum Kind { LaunchFailed, HomebrewInstallFailed, BinaryNotFound, HomebrewNotFound };

    static TorDaemonError launchFailed(const QString &text) { return {LaunchFailed, text}; }
    static TorDaemonError homebrewInstallFailed(const QString &text) { return {HomebrewInstallFailed, text}; }
    // Both not-found kinds carry an empty detail, since their messages are complete without one.
    static TorDaemonError binaryNotFound() { return {BinaryNotFound, {}}; }
    static TorDaemonError homebrewNotFound() { return {HomebrewNotFound, {}}; }

    Kind kind() const { return m_kind; }
    QString detail() const { return m_detail; }
    QString description(TaviLanguage language) const;
    QString description() const { return description(TaviLanguage::current()); }
    const char *what() const noexcept override;

private:
    TorDaemonError(Kind kind, const QString &detail) : m_kind(kind), m_detail(detail) {}
    Kind m_kind;
    QString m_detail;
    mutable std::string m_what;
};
