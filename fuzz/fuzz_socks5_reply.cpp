// What tor's SOCKS port answers, read by the bridge: the method selection and
// the CONNECT reply. A decoded reply occupies exactly its consumedBytes: the same
// bytes alone decode to the same reply, one byte fewer is "truncated".
#include "FuzzSupport.h"

#include "QuillonCore/Engine/SOCKS5Error.h"
#include "QuillonCore/Engine/SOCKS5HandshakeCodec.h"

using namespace SOCKS5HandshakeCodec;

namespace {

bool isTruncated(const QByteArray &bytes)
{
    try {
        (void)decodeConnectReply(bytes);
    } catch (const SOCKS5Error &error) {
        return error.kind() == SOCKS5Error::Kind::truncatedResponse;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QuillonFuzz::bytes(data, size);

    try {
        const std::uint8_t method = decodeMethodSelection(bytes);
        FUZZ_CHECK(method != authMethodRejected);
    } catch (const SOCKS5Error &) {
    }

    SOCKS5Reply reply;
    try {
        reply = decodeConnectReply(bytes);
    } catch (const SOCKS5Error &) {
        return 0;
    }
    FUZZ_CHECK(reply.consumedBytes >= 6 && reply.consumedBytes <= bytes.size());
    FUZZ_CHECK(reply.addressType == addressTypeIPv4 || reply.addressType == addressTypeDomainName
               || reply.addressType == addressTypeIPv6);
    FUZZ_CHECK(decodeConnectReply(bytes.left(reply.consumedBytes)) == reply);
    FUZZ_CHECK(isTruncated(bytes.left(reply.consumedBytes - 1)));
    return 0;
}
