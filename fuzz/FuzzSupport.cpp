/*
 * Backs the shared fuzz helpers with one temporary folder per process, made on first use and
 * prepared by LLVMFuzzerInitialize, which fixes Qt's hash seed and points the XDG and HOME
 * variables into it. The input helpers wrap or decode libFuzzer's buffer. writeFile and fail abort
 * on error, which libFuzzer records as a crash.
 */
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QHashSeed>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace QuillonFuzz {

namespace {

QTemporaryDir &sandboxDirectory()
{
    // A function-local static, so sandbox(), writeFile() and LLVMFuzzerInitialize all share one
    // folder; QTemporaryDir removes it when destroyed at exit.
    static QTemporaryDir directory(QDir::tempPath() + QStringLiteral("/quillon-fuzz-XXXXXX"));
    return directory;
}

} // namespace

QByteArray bytes(const uint8_t *data, size_t size)
{
    // fromRawData makes no copy, so the result points into libFuzzer's buffer.
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

QList<QByteArray> split(const QByteArray &input, int count)
{
    QList<QByteArray> parts;
    qsizetype from = 0;
    // At most count-1 cuts: "a\0b\0c" with count 2 gives "a" and "b\0c"; "a" with count 3 breaks
    // at once and is padded to "a", "", "".
    for (int i = 0; i + 1 < count; ++i) {
        const qsizetype at = input.indexOf('\0', from);
        if (at < 0)
            break;
        parts << input.mid(from, at - from);
        from = at + 1;
    }
    parts << input.mid(from);
    while (parts.size() < count)
        parts << QByteArray();
    return parts;
}

QString sandbox()
{
    return sandboxDirectory().path();
}

QString writeFile(const QString &name, const QByteArray &data)
{
    const QString path = QDir(sandbox()).filePath(name);
    QFile file(path);
    // A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size()) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", qUtf8Printable(path));
        std::abort();
    }
    return path;
}

void fail(const char *file, int line, const char *condition, const QString &detail)
{
    std::fprintf(stderr, "\n%s:%d: invariant broken: %s\n", file, line, condition);
    if (!detail.isEmpty())
        std::fprintf(stderr, "%s\n", qUtf8Printable(detail));
    std::fflush(stderr);
    std::abort();
}

} // namespace QuillonFuzz

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The same input must take the same path in every run.
    QHashSeed::setDeterministicGlobalSeed();
    // Checked once here, so later sandbox() calls use the path unchecked.
    QTemporaryDir &directory = QuillonFuzz::sandboxDirectory();
    if (!directory.isValid()) {
        std::fprintf(stderr, "fuzz: cannot create a temporary folder\n");
        std::abort();
    }
    const QDir root(directory.path());
    for (const char *name : {"data", "config", "cache", "home"})
        root.mkpath(QString::fromLatin1(name));
    // Set before any target runs, so the standard paths the code under test uses resolve inside
    // the sandbox.
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", root.filePath(QStringLiteral("cache")).toUtf8());
    qputenv("HOME", root.filePath(QStringLiteral("home")).toUtf8());
    return 0;
}
