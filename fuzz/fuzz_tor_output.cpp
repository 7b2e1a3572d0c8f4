// The daemon's standard output as the supervisor reads it: split into lines by
// TorOutputLineSplitter, whatever sizes the reads come in, and each line given to
// the bootstrap reader. The first byte chooses the sizes of the reads.
#include "FuzzSupport.h"

#include "QuillonCore/Engine/TorControlProtocol.h"
#include "QuillonCore/Platform/TorOutputLineSplitter.h"

#include <algorithm>

namespace {

QStringList splitWhole(const QByteArray &output)
{
    TorOutputLineSplitter splitter;
    QStringList lines = splitter.feed(output);
    lines += splitter.finish();
    return lines;
}

QStringList splitInReads(const QByteArray &output, qsizetype readSize)
{
    TorOutputLineSplitter splitter;
    QStringList lines;
    for (qsizetype at = 0; at < output.size(); at += readSize)
        lines += splitter.feed(output.mid(at, readSize));
    lines += splitter.finish();
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype readSize = 1 + data[0] % 16;
    const QByteArray output = QuillonFuzz::bytes(data + 1, size - 1);

    const QStringList whole = splitWhole(output);
    // The sizes of the reads never change the lines.
    FUZZ_CHECK_MSG(whole == splitInReads(output, readSize),
                   QStringLiteral("reads of %1 bytes").arg(readSize));
    for (const QString &line : whole) {
        FUZZ_CHECK(!line.contains(u'\n'));
        // Lines of nothing but spaces and tabs are dropped.
        FUZZ_CHECK(std::any_of(line.cbegin(), line.cend(), [](QChar c) { return c != u' ' && c != u'\t'; }));
        if (const auto status = TorControlProtocol::parseBootstrapPhase(line))
            FUZZ_CHECK(status->progress >= 0 && status->progress <= 100);
    }
    return 0;
}
