#pragma once

#include "TaviLanguage.h"
#include "TorBridgeMode.h"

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
    QString name() const { return m_name; }
    qint64 value() const { return m_value; }
    QList<qint64> ports() const { return m_ports; }
    QString text() const { return m_text; }
    TorBridgeMode mode() const { return m_mode; }

    QString description(TaviLanguage language) const;
    // The description in the current interface language.
    QString errorDescription() const { return description(TaviLanguage::current()); }
    const char *what() const noexcept override { return m_what.constData(); }

    bool operator==(const TorConfigValidationError &other) const;
    bool operator!=(const TorConfigValidationError &other) const { return !(*this == other); }

private:
    explicit TorConfigValidationError(Kind kind);

    Kind m_kind;
    QString m_name;
    qint64 m_value = 0;
    QList<qint64> m_ports;
    QString m_text;
    TorBridgeMode m_mode;
    QByteArray m_what;
};
