// What a local web page or program sends to the sign-in's loopback listener, read as the
// listener reads it: only the request line is text, a code is taken only with the expected
// state, and a refusal only with that state or none.
#include "FuzzSupport.h"

#include "TaviKit/Credits/TaviLoopbackHTTP.h"

using TaviLoopbackHTTP::Callback;

namespace {

const QString kState = QStringLiteral("S-tate_1");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray request = QuillonFuzz::bytes(data, size);

    const std::optional<QString> target = TaviLoopbackHTTP::requestTarget(request);
    if (target) {
        FUZZ_CHECK(!target->isEmpty());
        FUZZ_CHECK(!target->contains(QLatin1Char(' ')));
    }

    const Callback callback = TaviLoopbackHTTP::readCallback(request, kState);
    FUZZ_CHECK((callback.kind == Callback::Kind::dropped) == !target);
    if (callback.kind == Callback::Kind::code) {
        FUZZ_CHECK(!callback.text.isEmpty());
        FUZZ_CHECK_MSG(callback.text == callback.text.trimmed(), callback.text);
        // The expected state travelled with it, percent-encoded or not.
        FUZZ_CHECK_MSG(target->contains(QLatin1String("state=")), *target);
    }
    if (callback.kind != Callback::Kind::declined && callback.kind != Callback::Kind::code)
        FUZZ_CHECK(callback.text.isEmpty());

    // Whatever follows the request line changes nothing.
    const qsizetype lineEnd = request.indexOf("\r\n");
    if (lineEnd >= 0) {
        const QByteArray other = request.left(lineEnd + 2) + "Cookie: \xff\xfe\x80\r\n\r\n";
        const Callback same = TaviLoopbackHTTP::readCallback(other, kState);
        FUZZ_CHECK(same.kind == callback.kind);
        FUZZ_CHECK(same.text == callback.text);
    }
    return 0;
}
