#pragma once

#include <QByteArray>
#include <QString>

// The proof key of a browser sign-in (PKCE, RFC 7636, method S256) and its random state.
// Both functions give unpadded base64url text and may be called from any thread.
namespace TaviPKCECrypto {

// `byteCount` random bytes from the system's secure generator as unpadded base64url text:
// 43 characters for 32 bytes (a code verifier), 22 for 16 (a state), none for 0 or less.
QString randomBase64URL(int byteCount);

// The SHA-256 digest of the text's UTF-8 bytes as unpadded base64url text (43 characters):
// for a code verifier, its S256 code challenge.
QString sha256Base64URL(const QString &text);

// Unpadded base64url text of some bytes.
QString base64URL(const QByteArray &bytes);

} // namespace TaviPKCECrypto
