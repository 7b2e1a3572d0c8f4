/*
 * Builds bridge errors through their two factories and words them in English or Turkish. The
 * English text is made once in the constructor, so what() has bytes that stay put.
 */
#include "QuillonCore/Services/HTTPBridgeError.h"

#include "TaviKit/Localization/TaviText.h"

HTTPBridgeError::HTTPBridgeError(Kind kind, int port, QString detail)
    : m_kind(kind), m_port(port), m_detail(std::move(detail))
{
    // what() returns a pointer that must live as long as the error, so the text is kept in m_what
    // rather than built per call.
    m_what = description(TaviLanguage::en).toUtf8();
}

HTTPBridgeError HTTPBridgeError::invalidPort(int port) { return {Kind::invalidPort, port, {}}; }
// The port is 0 here because this kind carries no port.
HTTPBridgeError HTTPBridgeError::listenerFailed(const QString &detail) { return {Kind::listenerFailed, 0, detail}; }

QString HTTPBridgeError::description(TaviLanguage language) const
{
    switch (m_kind) {
    case Kind::invalidPort:
        return taviText(QStringLiteral("Invalid HTTP bridge port %1.").arg(m_port),
                        QStringLiteral("Geçersiz HTTP köprü portu %1.").arg(m_port), language);
    case Kind::listenerFailed:
        return taviText(QStringLiteral("Failed to start HTTP-to-SOCKS5 bridge: ") + m_detail,
                        QStringLiteral("HTTP → SOCKS5 köprüsü başlatılamadı: ") + m_detail, language);
    }
    // Only a value outside the two kinds reaches this line, and it yields an empty text.
    return {};
}
