#pragma once

#include "TaviKit/Localization/TaviLanguage.h"
#include "QuillonCore/Models/TorBridgeMode.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <exception>

// A port, exit-country code, bridge line or path that must not reach the
// daemon. Descriptions are English/Turkish pairs.
class TorConfigValidationError : public std::exception
{
public:
    enum class Kind {
        invalidPort,            // name(), value()
        duplicatePorts,         // ports()
        invalidExitCountryCode, // text(): the code as given
        invalidBridgeLine,      // text(): the line as given
        missingBridgeLines,     // mode()
        invalidPath,            // text(): a path holding a control character
        unsupportedTransportPath, // text(): a transport executable path tor cannot run
    };

    static TorConfigValidationError invalidPort(const QString &name, qint64 value);
    static TorConfigValidationError duplicatePorts(const QList<qint64> &ports);
    static TorConfigValidationError invalidExitCountryCode(const QString &code);
    static TorConfigValidationError invalidBridgeLine(const QString &line);
    static TorConfigValidationError missingBridgeLines(TorBridgeMode mode);
    static TorConfigValidationError invalidPath(const QString &path);
    static TorConfigValidationError unsupportedTransportPath(const QString &path);

    Kind kind() const { return m_kind; }
    // The port's display name of `invalidPort`.
    QString name() const { return m_kind == Kind::invalidPort ? m_text : QString(); }
    qint64 value() const { return m_value; }
    QList<qint64> ports() const { return m_ports; }
    QString text() const { return m_kind == Kind::invalidPort ? QString() : m_text; }
    TorBridgeMode mode() const { return m_mode; }

    QString description(TaviLanguage language) const;
    // The description in the current interface language.
    QString errorDescription() const { return description(TaviLanguage::current()); }
    const char *what() const noexcept override { return m_what.constData(); }

    bool operator==(const TorConfigValidationError &other) const;
    bool operator!=(const TorConfigValidationError &other) const { return !(*this == other); }

private:
    explicit TorConfigValidationError(Kind kind);
    static TorConfigValidationError make(Kind kind, const QString &text, qint64 value = 0,
                                         const QList<qint64> &ports = {}, TorBridgeMode mode = {});

    Kind m_kind;
    qint64 m_value = 0;
    QList<qint64> m_ports;
    QString m_text;
    TorBridgeMode m_mode;
    QByteArray m_what;
};
