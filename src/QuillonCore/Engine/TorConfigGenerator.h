#pragma once

#include "QuillonCore/Engine/TorConfigValidationError.h"
#include "QuillonCore/Models/TorSettings.h"

#include <QString>

#include <optional>

// Turns the settings into the daemon's torrc text and holds the checks that
// ports, exit-country codes, bridge lines and paths pass before anything
// reaches the daemon. Every function is pure; failures throw
// TorConfigValidationError.
namespace TorConfigGenerator {

struct PortRange {
    qint64 lowerBound;
    qint64 upperBound;
    bool contains(qint64 port) const { return port >= lowerBound && port <= upperBound; }
};

// 1024...65535.
PortRange validPortRange();

// "AUTO", or exactly two letters A-Z; text with surrounding white space or
// lower-case letters is invalid.
bool isValidExitCountryCode(const QString &code);

// The trimmed, upper-cased code; throws invalidExitCountryCode with the code as given.
QString normalizedExitCountryCode(const QString &code);

// SOCKS, Control, HTTP Bridge, DNS: the first port out of range throws
// invalidPort; then any value used twice throws duplicatePorts.
void validatePorts(const TorSettings &settings);

// The normalised bridge line (no leading "Bridge ", single spaces); throws
// invalidBridgeLine with the line as given.
QString sanitizeBridgeLine(const QString &line);

// The path as a torrc value: quoted with backslash escapes whenever it holds
// a space, tab, "#", double quote or backslash; otherwise unchanged.
QString escapeTorrcPath(const QString &path);

// The built-in snowflake bridge line used when snowflake mode has no lines of
// its own; a complete torrc line beginning with "Bridge ".
QString defaultSnowflakeBridgeLine();

// The complete torrc. Paths holding control characters throw invalidPath;
// a transport path tor cannot exec (space or "#") throws
// unsupportedTransportPath when its plugin line is needed.
QString generateTorrc(const TorSettings &settings, const QString &dataDirectory, const QString &cookieAuthFile,
                      const std::optional<QString> &obfs4BinaryPath = std::nullopt,
                      const std::optional<QString> &snowflakeBinaryPath = std::nullopt);

} // namespace TorConfigGenerator
