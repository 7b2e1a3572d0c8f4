#pragma once

#include <QString>
#include <QtGlobal>

// Short display texts for byte counts, transfer rates and durations, in
// decimal units (1 KB = 1,000 bytes) with a point as decimal separator
// whatever the locale.
namespace TaviByteFormatter {

QString format(qint64 bytes);                 // "0 B", "1.5 KB", "1.50 GB"
QString formatRate(double bytesPerSecond);    // "999 B/s", "1.5 KB/s", "2.50 GB/s"
QString formatDuration(double seconds);       // "01:00", "1:00:00"
double savingsPercent(qint64 original, qint64 optimized);
// The text as one quoted CSV field, with formula-starting text defused.
QString csvSafeField(const QString &text);

} // namespace TaviByteFormatter
