#pragma once

#include <QStringView>

// The rules for values that travel as command-line arguments between the proxy guard and the
// system's proxy tool (quillon-netconf compiles this file too, so both sides check alike).
// They guard only what matters for safety: a value must reach the tool exactly as it was
// checked and must not look like an option. Every other form of a user's setting is kept.
namespace SystemSOCKSProxyArguments {

// Valid UTF-16 without control characters (C0 including NUL, DEL, C1) and without a leading
// U+FEFF, so the bytes a process receives decode to the very text that was checked.
bool isPlainText(QStringView text);

// Not empty, plain text, no leading "-".
bool isValidServiceName(QStringView name);

// Empty (no server), or exactly one of:
// - an IPv6 address literal, optionally in brackets and with an interface zone made of
//   letters, digits, "_", "." or "-" ("fe80::1%eth0");
// - a host name: labels of letters and digits of any script, marks, "_" and "-", joined by
//   single dots, an optional trailing dot, at most 63 characters a label and 253 in all
//   (IPv4 literals are of this form).
// Never white space, control characters or a leading "-".
bool isValidServer(QStringView server);

// 0 (none) to 65535.
bool isValidPort(qint64 port);

// A bypass entry: not empty, plain text, no leading "-", no white space at either end (the
// tool lists one entry a line). Any other form (wildcards, ranges, "<local>") is kept.
bool isValidBypassDomain(QStringView domain);

// "none", "manual" or "auto".
bool isValidProxyMode(QStringView mode);

} // namespace SystemSOCKSProxyArguments
