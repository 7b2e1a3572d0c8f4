/*
 * Holds a kind plus either the rejected port or the listener's message. The private constructor
 * leaves invalidPort() and listenerFailed() as the only ways to make one. Equality compares those
 * three fields.
 */
#pragma once

#include "TaviKit/Localization/TaviLanguage.h"

#include <QByteArray>
#include <QString>

#include <exception>

// Why the HTTP-to-SOCKS5 bridge could not start.
class HTTPBridgeError : public std::exception
{
public:
    enum class Kind { invalidPort, listenerFailed };

    static HTTPBridgeError invalidPort(int port);
    static HTTPBridgeError listenerFailed(const QString &detail);

    Kind kind() const { return m_kind; }
    int port() const { return m_port; }
    QString detail() const { return m_detail; }

    // English or Turkish, chosen when read.
    QString description(TaviLanguage language = TaviLanguage::current()) const;
    // Always English, whatever language description() is later given; the pointer stays valid
    // while the object lives.
    const char *what() const noexcept override { return m_what.constData(); }

    friend bool operator==(const HTTPBridgeError &a, const HTTPBridgeError &b)
    {
        // m_what is left out because it follows from the other three fields.
        return a.m_kind == b.m_kind && a.m_port == b.m_port && a.m_detail == b.m_detail;
    }

private:
    HTTPBridgeError(Kind kind, int port, QString detail);

    Kind m_kind;
    // 0 for listenerFailed.
    int m_port = 0;
    QString m_detail;
    // UTF-8 English description, built once by the constructor.
    QByteArray m_what;
};
