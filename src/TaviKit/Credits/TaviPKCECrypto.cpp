/*
 * Builds the text pieces of a PKCE sign-in. Random bytes and a SHA-256 digest both leave through
 * one encoder, as base64url without padding.
 */
#include "TaviKit/Credits/TaviPKCECrypto.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <algorithm>

namespace TaviPKCECrypto {

QString base64URL(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString randomBase64URL(int byteCount)
{
    // A negative count becomes an empty array, so the result is empty rather than an error.
    QByteArray bytes(std::max(byteCount, 0), Qt::Uninitialized);
    // The operating system's generator (getrandom), never a seeded one.
    QRandomGenerator *generator = QRandomGenerator::system();
    for (char &byte : bytes)
        byte = char(generator->generate() & 0xff);
    return base64URL(bytes);
}

QString sha256Base64URL(const QString &text)
{
    return base64URL(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256));
}

} // namespace TaviPKCECrypto
