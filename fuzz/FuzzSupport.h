#pragma once

// What every fuzz target shares: the input as bytes or text, a private folder for
// targets that go through files, and checks that stop the run with a report.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace QuillonFuzz {

// The input as bytes, without a copy; valid during the call only.
QByteArray bytes(const uint8_t *data, size_t size);
// The input as text, decoded as UTF-8 the way the programs decode what they read.
QString text(const uint8_t *data, size_t size);
// The input cut at NUL bytes into exactly `count` parts (the last ones may be
// empty; the last one keeps any further NUL bytes).
QList<QByteArray> split(const QByteArray &input, int count);

// A folder of this process, removed when it exits. XDG_DATA_HOME, XDG_CONFIG_HOME,
// XDG_CACHE_HOME and HOME point into it, so nothing a target does reaches the
// user's own files.
QString sandbox();
// Writes `data` to `name` in the sandbox (replacing it) and returns the path.
QString writeFile(const QString &name, const QByteArray &data);

// Reports a broken invariant with the two values and aborts, which libFuzzer
// counts as a crash and keeps the input of.
[[noreturn]] void fail(const char *file, int line, const char *condition, const QString &detail);

} // namespace QuillonFuzz

#define FUZZ_CHECK(condition)                                                           \
    do {                                                                                \
        if (!(condition))                                                               \
            ::QuillonFuzz::fail(__FILE__, __LINE__, #condition, QString());            \
    } while (false)

// `detail` is only built when the check fails.
#define FUZZ_CHECK_MSG(condition, detail)                                               \
    do {                                                                                \
        if (!(condition))                                                               \
            ::QuillonFuzz::fail(__FILE__, __LINE__, #condition, (detail));             \
    } while (false)
