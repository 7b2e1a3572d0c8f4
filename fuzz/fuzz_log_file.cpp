// An application log file as the logs view reads it back (TaviAppLogger's recent
// entries and plain-text export), one line of it as an entry, and text through the
// logger's secret redaction. An entry written again stays one line and reads back
// the same; the reader returns only whole entries, newest first, within its limit.
#include "FuzzSupport.h"

#include "TaviKit/Utilities/TaviAppLogger.h"
#include "TaviKit/Utilities/TaviLogEntry.h"

#include <QDir>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QuillonFuzz::bytes(data, size);

    if (const std::optional<TaviLogEntry> entry = TaviLogEntry::fromJsonLine(bytes)) {
        const QByteArray line = entry->toJsonLine();
        FUZZ_CHECK(!line.contains('\n') && !line.contains('\r'));
        FUZZ_CHECK(TaviLogEntry::fromJsonLine(line) == entry);
    }

    // A logger on its own folder; nothing is logged through it, only read.
    static TaviAppLogger logger(QStringLiteral("Fuzz"), QDir(QuillonFuzz::sandbox()).filePath(QStringLiteral("logs")),
                                4096, 1, [] { return TaviAppVersion{QStringLiteral("1.0.0"), QStringLiteral("1")}; });
    QDir().mkpath(logger.logDirectory());
    QFile file(logger.currentLogFile());
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
    file.close();

    const QList<TaviLogEntry> entries = logger.recentEntries(5);
    FUZZ_CHECK(entries.size() <= 5 && entries.size() <= bytes.count('\n') + 1);
    for (const TaviLogEntry &entry : entries)
        FUZZ_CHECK(TaviLogEntry::fromJsonLine(entry.toJsonLine()) == entry);
    (void)logger.exportPlainText(5);

    (void)TaviAppLogger::redactSecrets(QString::fromUtf8(bytes));
    return 0;
}
