// Arbitrary bytes to the LZFSE decoder: it decodes or throws its own error, never
// crashes, never touches memory outside its buffers and never returns more than
// its cap. Output that decodes decodes the same under a cap of exactly its size,
// and fails under a cap one byte smaller.
#include "FuzzSupport.h"

#include "TaviKit/Localization/TaviLZFSEDecoder.h"
#include "TaviKit/Localization/TaviLZFSEError.h"

namespace {

constexpr qsizetype kCap = qsizetype(1) << 24;

std::optional<QByteArray> decode(const QByteArray &input, qsizetype cap)
{
    try {
        QByteArray output = TaviLZFSEDecoder::decode(input, cap);
        FUZZ_CHECK_MSG(output.size() <= cap, QStringLiteral("%1 bytes under a cap of %2").arg(output.size()).arg(cap));
        return output;
    } catch (const TaviLZFSEError &) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QuillonFuzz::bytes(data, size);
    const std::optional<QByteArray> output = decode(input, kCap);
    if (!output || output->isEmpty())
        return 0;
    FUZZ_CHECK(decode(input, output->size()) == output);
    FUZZ_CHECK(!decode(input, output->size() - 1));
    return 0;
}
