#pragma once

#include "QuillonCore/Engine/ParsedHTTPProxyRequest.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

// Reads the head of a request sent to our HTTP proxy and decides where it goes.
// Bad input always yields no result; the caller then refuses the request.
namespace HTTPProxyRequestParser {

// `headerData`: the request line and header lines, with or without the final
// blank line. `trailingBody`: the bytes that followed the head.
std::optional<ParsedHTTPProxyRequest> parse(const QByteArray &headerData, const QByteArray &trailingBody);

// "host", "host:port", "[v6]" or "[v6]:port"; the port must be 1...65535.
std::optional<std::pair<QString, std::uint16_t>> parseHostAndPort(const QString &text, std::uint16_t defaultPort);

} // namespace HTTPProxyRequestParser
