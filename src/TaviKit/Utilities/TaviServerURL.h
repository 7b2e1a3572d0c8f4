#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The rule every server base URL of the kit follows (feedback site, credits gateway, model
// catalogue): a base chosen by the program is taken as given, while one read from outside the
// program (an environment variable, the user defaults) counts only when it is https, or plain
// http to this machine.
namespace TaviServerURL {

// `text` without any "/" at either end.
QString trimSlashes(const QString &text);
// "localhost" or a loopback address.
bool isLoopbackHost(const QString &host);
// https anywhere, plain http only to a loopback host; a host is required.
bool isSafe(const QUrl &url);
// Where a request to `url` goes, as one text: scheme, host and port, in lower case, the port left
// out when it is the scheme's own ("https://api.example", "http://127.0.0.1:8080"). Empty unless
// `url` is an http or https URL with a host.
QString origin(const QUrl &url);

struct Sources {
    // Chosen by the program: used when not blank.
    std::optional<QString> override{};
    const char *environmentVariable = nullptr;
    QString defaultsKey{};
    // The maker's own server: used when nothing else is.
    QString builtIn;
};

// The override when it is not blank after trimming white space; else the first of the
// environment variable and the user default that is not blank, when it is safe (and has no
// query or fragment); else the built-in base. White space and every "/" at either end are
// removed (so an override of "/" gives the empty text). Read anew on every call.
QString resolvedBase(const Sources &sources);

} // namespace TaviServerURL
