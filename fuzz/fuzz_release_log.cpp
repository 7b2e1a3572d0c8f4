// A release log ("release-log.jsonl"): the input is the whole file, read through
// TaviReleaseLogReader, and also one line read as a record. A record written back
// as JSON reads back the same; the reader never returns more records than lines,
// and filtering by application keeps exactly the records of that application.
#include "FuzzSupport.h"

#include "TaviKit/Localization/TaviLanguage.h"
#include "TaviKit/Utilities/TaviReleaseLogReader.h"
#include "TaviKit/Utilities/TaviReleaseLogRecord.h"

#include <QJsonDocument>

namespace {

void checkRecord(const TaviReleaseLogRecord &record)
{
    const QByteArray line = QJsonDocument(record.toJsonObject()).toJson(QJsonDocument::Compact);
    FUZZ_CHECK(!line.contains('\n'));
    FUZZ_CHECK_MSG(TaviReleaseLogRecord::fromJson(line) == record, QString::fromUtf8(line));
    (void)record.id();
    FUZZ_CHECK(record.timestamp.startsWith(record.shortDate()));
    for (const TaviLanguage language : TaviLanguage::allCases()) {
        (void)record.localizedSummary(language);
        (void)record.localizedDetails(language);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QuillonFuzz::bytes(data, size);
    if (const std::optional<TaviReleaseLogRecord> record = TaviReleaseLogRecord::fromJson(bytes))
        checkRecord(*record);

    const QString path = QuillonFuzz::writeFile(QStringLiteral("release-log.jsonl"), bytes);
    const QList<TaviReleaseLogRecord> all = TaviReleaseLogReader::load(path);
    FUZZ_CHECK(all.size() <= bytes.count('\n') + 1);
    for (const TaviReleaseLogRecord &record : all)
        checkRecord(record);

    if (!all.isEmpty()) {
        const QString app = all.first().app.toUpper();
        const QList<TaviReleaseLogRecord> mine = TaviReleaseLogReader::load(path, app);
        qsizetype expected = 0;
        for (const TaviReleaseLogRecord &record : all)
            expected += record.app.toLower() == app.toLower() ? 1 : 0;
        FUZZ_CHECK(mine.size() == expected);
        for (const TaviReleaseLogRecord &record : mine)
            FUZZ_CHECK(all.contains(record));
    }
    return 0;
}
