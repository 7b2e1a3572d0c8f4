// Feeds arbitrary bytes to the LZFSE decoder: it must either decode or throw
// its own error, never crash or touch memory outside its buffers.
#include "TaviKit/Localization/TaviLZFSEDecoder.h"
#include "TaviKit/Localization/TaviLZFSEError.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const QByteArray output = TaviLZFSEDecoder::decode(input, 1 << 24);
        (void)output;
    } catch (const TaviLZFSEError &) {
    }
    return 0;
}
