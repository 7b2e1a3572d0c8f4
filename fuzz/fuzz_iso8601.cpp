// Dates of the suite's exchange files. Whatever parses is a valid UTC instant, and
// the text format writes for it parses back to the same instant, so a file read
// and written again can always be read again. A "Z" date is written back as it
// was read.
#include "FuzzSupport.h"

#include "TaviKit/Utilities/TaviISO8601.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QuillonFuzz::text(data, size);
    const std::optional<QDateTime> instant = TaviISO8601::parse(text);
    if (!instant)
        return 0;
    FUZZ_CHECK(instant->isValid() && instant->timeSpec() == Qt::UTC);
    const QString written = TaviISO8601::format(*instant);
    FUZZ_CHECK_MSG(TaviISO8601::parse(written) == instant, QStringLiteral("%1 was written as %2").arg(text, written));
    if (text.endsWith(u'Z'))
        FUZZ_CHECK_MSG(written == text, written);
    return 0;
}
