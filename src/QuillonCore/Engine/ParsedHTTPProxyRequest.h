#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Where a proxy request must go: a CONNECT tunnel, or a plain request that is
// forwarded with its head rewritten to origin form.
class ParsedHTTPProxyRequest
{
public:
    enum class Kind { connect, httpForward };

    static ParsedHTTPProxyRequest connect(const QString &host, std::uint16_t port)
    {
        return ParsedHTTPProxyRequest(Kind::connect, host, port, {}, {});
    }
    static ParsedHTTPProxyRequest httpForward(const QString &host, std::uint16_t port,
                                              const QByteArray &rewrittenRequestHead,
                                              const QByteArray &trailingBody)
    {
        return ParsedHTTPProxyRequest(Kind::httpForward, host, port, rewrittenRequestHead, trailingBody);
    }

    Kind kind() const { return m_kind; }
    QString host() const { return m_host; }
    std::uint16_t port() const { return m_port; }
    // The complete new head (UTF-8, ending with the blank line); forward only.
    QByteArray rewrittenRequestHead() const { return m_rewrittenRequestHead; }
    // The body bytes that came with the head, unchanged; forward only.
    QByteArray trailingBody() const { return m_trailingBody; }

    friend bool operator==(const ParsedHTTPProxyRequest &, const ParsedHTTPProxyRequest &) = default;

private:
    ParsedHTTPProxyRequest(Kind kind, QString host, std::uint16_t port, QByteArray head, QByteArray body)
        : m_kind(kind), m_host(std::move(host)), m_port(port),
          m_rewrittenRequestHead(std::move(head)), m_trailingBody(std::move(body)) {}

    Kind m_kind;
    QString m_host;
    std::uint16_t m_port = 0;
    QByteArray m_rewrittenRequestHead;
    QByteArray m_trailingBody;
};
