/*
 * Turns the text of /proc/meminfo, /proc/swaps and the memory PSI file into one
 * TaviKernelMemoryFigures. read parses meminfo into a table of name to KiB and derives the total,
 * used and zswap figures from it. It then sums the swap areas listed in /proc/swaps, checking each
 * one for dm-crypt under sysBlock, and uses meminfo's swap totals when that file lacks its header.
 * A file that cannot be read gives empty text, which leaves its figures at 0 and the pressure at
 * "unknown".
 */
#include "TaviKit/Platform/TaviKernelMemoryReader.h"

#include "TaviKit/Platform/TaviSaturatingMath.h"
#include "TaviKit/Platform/TaviSuiteFileIO.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// Negative input becomes 0 and a product past the qint64 range saturates at its maximum, so a
// corrupt figure never wraps into a wrong sign.
qint64 kibToBytes(qint64 kib)
{
    qint64 bytes;
    if (kib < 0)
        return 0;
    if (__builtin_mul_overflow(kib, qint64(1024), &bytes))
        return std::numeric_limits<qint64>::max();
    return bytes;
}

QString readText(const QString &path)
{
    const auto bytes = TaviSuiteFileIO::readAll(path);
    return bytes ? QString::fromUtf8(*bytes) : QString();
}

// "MemTotal:       16318480 kB" -> {"MemTotal", 16318480}
QHash<QString, qint64> parseMeminfo(const QString &text)
{
    QHash<QString, qint64> values;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // Skips lines without a colon and lines that start with one, which have no name.
        if (colon <= 0)
            continue;
        // Only the first number after the colon counts; the kB unit is dropped, so lines without a
        // unit parse the same.
        const QStringList parts = line.mid(colon + 1).simplified().split(QLatin1Char(' '));
        bool ok = false;
        const qint64 value = parts.value(0).toLongLong(&ok);
        if (ok)
            values.insert(line.left(colon).trimmed(), value);
    }
    return values;
}

// A swap partition is encrypted when it is a device-mapper device whose
// target is dm-crypt (its uuid starts with "CRYPT-").
bool isEncryptedSwap(const QString &device, const QString &type, const QString &sysBlock)
{
    if (type != QLatin1String("partition"))
        return false;
    // Links are resolved so that a mapper path is checked by the dm- node it leads to; when
    // resolving fails, the file name of the given path is used.
    const QString resolved = QFileInfo(device).canonicalFilePath();
    const QString name = QFileInfo(resolved.isEmpty() ? device : resolved).fileName();
    if (!name.startsWith(QLatin1String("dm-")))
        return false;
    return readText(sysBlock + QLatin1Char('/') + name + QStringLiteral("/dm/uuid")).startsWith(QLatin1String("CRYPT-"));
}

} // namespace

namespace TaviKernelMemoryReader {

QString pressureLevelFromPSI(const QString &text)
{
    // Matches lines that start like "some avg10=12.5" or "full avg10=0.00"; only avg10 is read,
    // and the later fields on the line are ignored.
    static const QRegularExpression line(QStringLiteral("^(some|full)\\s+avg10=([0-9]+(?:\\.[0-9]+)?)\\b"),
                                         QRegularExpression::MultilineOption);
    std::optional<double> some, full;
    auto it = line.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        (m.captured(1) == QLatin1String("some") ? some : full) = m.captured(2).toDouble();
    }
    // Without a "some" line the text is not treated as PSI. For example, some 3.1 with full 12.0
    // gives critical, and some 15.0 with full 2.0 gives warning.
    if (!some)
        return QStringLiteral("unknown");
    if (full && *full >= 10)
        return QStringLiteral("critical");
    if (*some >= 10)
        return QStringLiteral("warning");
    return QStringLiteral("normal");
}

TaviKernelMemoryFigures read(const Sources &sources)
{
    TaviKernelMemoryFigures figures;
    const QHash<QString, qint64> mem = parseMeminfo(readText(sources.meminfo));
    if (mem.contains(QStringLiteral("MemTotal"))) {
        figures.physicalTotalBytes = kibToBytes(mem.value(QStringLiteral("MemTotal")));
        qint64 available;
        // MemAvailable is preferred; without it, free plus buffers plus page cache stands in.
        if (mem.contains(QStringLiteral("MemAvailable")))
            available = kibToBytes(mem.value(QStringLiteral("MemAvailable")));
        else
            available = TaviSaturatingMath::add(kibToBytes(mem.value(QStringLiteral("MemFree"))),
                                                kibToBytes(mem.value(QStringLiteral("Buffers"))),
                                                kibToBytes(mem.value(QStringLiteral("Cached"))));
        // Available is capped at the total, so used never goes negative: 16000000 KiB total with
        // 4000000 KiB available gives 12000000 KiB used.
        figures.physicalUsedBytes =
            std::clamp<qint64>(figures.physicalTotalBytes - std::min(available, figures.physicalTotalBytes), 0,
                               figures.physicalTotalBytes);
        // The compressed pool of zswap, where the kernel reports it.
        figures.compressedBytes = kibToBytes(mem.value(QStringLiteral("Zswap")));
    }

    const QString swaps = readText(sources.swaps);
    const QStringList lines = swaps.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The header line confirms the format; each later row is Filename Type Size Used Priority,
    // with sizes in KiB.
    if (!lines.isEmpty() && lines.first().startsWith(QLatin1String("Filename"))) {
        int areas = 0, encrypted = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList f = lines.at(i).simplified().split(QLatin1Char(' '));
            // A row with fewer than four fields is not counted as an area, so it cannot stop
            // swapEncrypted from being true.
            if (f.size() < 4)
                continue;
            ++areas;
            // The sums saturate instead of overflowing; a field that does not parse counts as 0
            // KiB.
            figures.swapTotalBytes = TaviSaturatingMath::add(figures.swapTotalBytes, kibToBytes(f.at(2).toLongLong()));
            figures.swapUsedBytes = TaviSaturatingMath::add(figures.swapUsedBytes, kibToBytes(f.at(3).toLongLong()));
            if (isEncryptedSwap(f.at(0), f.at(1), sources.sysBlock))
                ++encrypted;
        }
        // No areas at all gives false, and so does a single unencrypted area among encrypted ones.
        figures.swapEncrypted = areas > 0 && encrypted == areas;
    } else if (mem.contains(QStringLiteral("SwapTotal"))) {
        figures.swapTotalBytes = kibToBytes(mem.value(QStringLiteral("SwapTotal")));
        // Used is total minus free, floored at 0 when the free figure exceeds the total.
        figures.swapUsedBytes =
            std::max<qint64>(0, figures.swapTotalBytes - kibToBytes(mem.value(QStringLiteral("SwapFree"))));
    }

    figures.pressureLevel = pressureLevelFromPSI(readText(sources.pressure));
    return figures;
}

} // namespace TaviKernelMemoryReader
