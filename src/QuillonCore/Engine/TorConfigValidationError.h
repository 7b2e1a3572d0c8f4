#pragma once

#include "TaviKit/Localization/TaviError.h"
#include "QuillonCore/Models/TorBridgeMode.h"

#include <QList>
#include <QString>

enum class TorConfigValidationErrorKind {
    invalidPort,            // name(), value()
    duplicatePorts,         // ports()
    invalidExitCountryCode, // text(): the code as given
    invalidBridgeLine,      // text(): the line as given
    missingBridgeLines,     // mode()
    invalidPath,            // text(): a path holding a control character
    unsupportedTransportPath, // text(): a transport executable path tor cannot run
};

struct TorConfigValidationErrorPayload {
    QString text{}; // the port's display name of invalidPort, else the value as given
    qint64 value = 0;
    QList<qint64> ports{};
    TorBridgeMode mode{};
    bool operator==(const TorConfigValidationErrorPayload &) const = default;
};

// A port, exit-country code, bridge line or path that must not reach the
// daemon. Descriptions are English/Turkish pairs.
class TorConfigValidationError
    : public TaviErrorOf<TorConfigValidationError, TorConfigValidationErrorKind, TorConfigValidationErrorPayload>
{
public:
    static TorConfigValidationError invalidPort(const QString &name, qint64 value)
    {
        return {Kind::invalidPort, {.text = name, .value = value}};
    }
    static TorConfigValidationError duplicatePorts(const QList<qint64> &ports) { return {Kind::duplicatePorts, {.ports = ports}}; }
    static TorConfigValidationError invalidExitCountryCode(const QString &code)
    {
        return {Kind::invalidExitCountryCode, {.text = code}};
    }
    static TorConfigValidationError invalidBridgeLine(const QString &line) { return {Kind::invalidBridgeLine, {.text = line}}; }
    static TorConfigValidationError missingBridgeLines(TorBridgeMode mode) { return {Kind::missingBridgeLines, {.mode = mode}}; }
    static TorConfigValidationError invalidPath(const QString &path) { return {Kind::invalidPath, {.text = path}}; }
    static TorConfigValidationError unsupportedTransportPath(const QString &path)
    {
        return {Kind::unsupportedTransportPath, {.text = path}};
    }

    // The port's display name of `invalidPort`.
    QString name() const { return kind() == Kind::invalidPort ? payload().text : QString(); }
    qint64 value() const { return payload().value; }
    QList<qint64> ports() const { return payload().ports; }
    QString text() const { return kind() == Kind::invalidPort ? QString() : payload().text; }
    TorBridgeMode mode() const { return payload().mode; }

private:
    TorConfigValidationError(Kind kind, Payload payload) : TaviErrorOf(kind, std::move(payload)) {}
    friend TaviErrorOf;
    static QString describe(Kind kind, const Payload &payload, TaviLanguage language);
};
