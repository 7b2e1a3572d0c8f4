#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failure of the control-port client. Descriptions are English only.
class TorControlClientError : public std::exception
{
public:
    enum class Kind {
        invalidPort,          // value(): the port
        missingCookieFile,    // text(): the path
        connectionFailed,     // text(): the detail
        authenticationFailed, // text(): the daemon's trimmed reply, or why the daemon was not trusted
        commandFailed,        // value(): status code, text(): the raw reply
        notConnected,
        timeout,
        invalidCommand,       // text(): the refused command text
    };

    static TorControlClientError invalidPort(int port);
    static TorControlClientError missingCookieFile(const QString &path);
    static TorControlClientError connectionFailed(const QString &detail);
    static TorControlClientError authenticationFailed(const QString &detail);
    static TorControlClientError commandFailed(int code, const QString &message);
    static TorControlClientError notConnected();
    static TorControlClientError timeout();
    // A command that holds CR, LF or NUL inside it: sent as it is, it would
    // become several commands and shift every later reply.
    static TorControlClientError invalidCommand(const QString &command);

    Kind kind() const { return m_kind; }
    int value() const { return m_value; }
    QString text() const { return m_text; }
    int code() const { return m_value; }
    QString message() const { return m_text; }

    QString description() const;
    QString errorDescription() const { return description(); }
    const char *what() const noexcept override { return m_what.constData(); }

    bool operator==(const TorControlClientError &other) const
    {
        return m_kind == other.m_kind && m_value == other.m_value && m_text == other.m_text;
    }
    bool operator!=(const TorControlClientError &other) const { return !(*this == other); }

private:
    TorControlClientError(Kind kind, int value, const QString &text);

    Kind m_kind;
    int m_value = 0;
    QString m_text;
    QByteArray m_what;
};
