#pragma once

#include <QString>
#include <QStringList>

// GNOME's proxy settings (schema org.gnome.system.proxy and its children), read and written
// through the gsettings command; every value written is read back. Every failure is thrown as
// a Failure carrying the exit code the tool reports and a message for standard error.
class NetconfGSettings
{
public:
    struct Endpoint
    {
        QString host;
        int port = 0;
    };

    // One kind of proxy as the GNOME schema keeps it.
    enum class Kind { Socks, Http, Https, Ftp };

    struct State
    {
        QString mode; // "none", "manual" or "auto"
        QStringList ignoreHosts;
        Endpoint socks, http, https, ftp;

        Endpoint &endpoint(Kind kind);
        const Endpoint &endpoint(Kind kind) const;
    };

    struct Failure
    {
        int exitCode;
        QString message;
    };

    // Exit codes shared by the whole tool.
    static constexpr int kExitUnavailable = 3; // no gsettings, no schema or no settings backend
    static constexpr int kExitCommandFailed = 5; // gsettings failed, ran out of time or did not store a change

    explicit NetconfGSettings(int timeoutMs = 10000);

    State read() const;

    void setMode(const QString &mode) const;
    void setEndpoint(Kind kind, const Endpoint &endpoint) const;
    void setHost(Kind kind, const QString &host) const;
    void setIgnoreHosts(const QStringList &hosts) const;

    static QString schemaFor(Kind kind);

private:
    QString run(const QStringList &arguments) const;
    void set(const QString &schema, const QString &key, const QString &gvariantText) const;

    int m_timeoutMs;
};
