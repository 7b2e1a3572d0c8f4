/*
 * Checks the release-log reader against JSON Lines files written to a temporary directory. Each
 * test writes a log with writeLog, loads it through TaviReleaseLogReader, and compares the
 * records, usually reduced to their summaries. Table rows cover order, malformed lines, app
 * filtering, line endings and encoding. Other tests cover record decoding defaults, the JSON round
 * trip, per-language text choice and the bundled-log lookup.
 */
#include "TaviKit/Utilities/TaviReleaseLogReader.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Any open failure or short write aborts the whole run with qFatal, so a test never reads a
// half-written log. The returned path is only valid while dir exists, since QTemporaryDir removes
// its contents when destroyed.
QString writeLog(const QTemporaryDir &dir, const QByteArray &content, const QString &name = "release-log.jsonl")
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Keeps record order, so one QCOMPARE on the list checks both order and content.
QStringList summaries(const QList<TaviReleaseLogRecord> &records)
{
    QStringList out;
    for (const TaviReleaseLogRecord &record : records)
        out << record.summary;
    return out;
}

} // namespace

class TestTaviReleaseLogReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsNewestFirstAndSkipsBadLines_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QVariant>("app"); // invalid: no filter
        QTest::addColumn<QStringList>("expected");
        const QByteArray three = R"({"app":"Quillon","summary":"A"}
{"app":"Quillon","summary":"B"}
{"app":"Quillon","summary":"C"}
)";
        QTest::newRow("reversed file order") << three << QVariant("Quillon") << QStringList{"C", "B", "A"};
        // Only A and B survive. A blank line, non-JSON text, text after the object, a top-level
        // array, or any key of the wrong type (a string build, a non-list details, a non-string
        // translation) drops that one line, not the file.
        QTest::newRow("bad lines skipped") << QByteArray(R"({"summary":"A"}

not json
{"summary":"X","fromBuild":"12"}
{"summary":"Y"} trailing
[1, 2]
{"summary":"Z","details":"not a list"}
{"summary":"W","summary_i18n":{"de":3}}
{"summary":"B","toBuild":7}
)") << QVariant() << QStringList{"B", "A"};
        // The filter ignores case and drops lines with no app, so C is left out here but kept when
        // no filter is given.
        QTest::newRow("filter ignores case") << QByteArray(R"({"app":"QUILLON","summary":"A"}
{"app":"Other","summary":"B"}
{"summary":"C"}
{"app":"quillon","summary":"D"}
)") << QVariant("Quillon") << QStringList{"D", "A"};
        QTest::newRow("no filter keeps all") << QByteArray(R"({"app":"Other","summary":"B"}
{"summary":"C"}
)") << QVariant() << QStringList{"C", "B"};
        QTest::newRow("CR LF lines") << QByteArray("{\"summary\":\"A\"}\r\n{\"summary\":\"B\"}\r\n") << QVariant()
                                     << QStringList{"B", "A"};
        QTest::newRow("empty file") << QByteArray() << QVariant() << QStringList{};
        // One invalid UTF-8 line empties the whole result, unlike the malformed JSON lines above,
        // which are skipped one at a time.
        QTest::newRow("not UTF-8") << QByteArray("{\"summary\":\"\xff\xfe\"}\n{\"summary\":\"A\"}\n") << QVariant()
                                   << QStringList{};
    }

    void readsNewestFirstAndSkipsBadLines()
    {
        QFETCH(QByteArray, content);
        QFETCH(QVariant, app);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString path = writeLog(dir, content);
        // An invalid QVariant in the row means no filter and maps to std::nullopt; any valid value
        // becomes the filter string.
        const std::optional<QString> name = app.isValid() ? std::optional(app.toString()) : std::nullopt;
        QCOMPARE(summaries(TaviReleaseLogReader::load(path, name)), expected);
    }

    void decodesDefaultsAndAllKeys()
    {
        // An empty object decodes and equals a default-constructed record, so the defaults checked
        // below are also the decoder's fallbacks.
        const std::optional<TaviReleaseLogRecord> empty = TaviReleaseLogRecord::fromJson("{}");
        QVERIFY(empty);
        QCOMPARE(*empty, TaviReleaseLogRecord());
        QCOMPARE(empty->fromVersion, QStringLiteral("0.0.0"));
        QCOMPARE(empty->toVersion, QStringLiteral("1.0.0"));
        QCOMPARE(empty->fromBuild, qint64(0));
        QCOMPARE(empty->toBuild, qint64(100));
        QCOMPARE(empty->bumpKind, QStringLiteral("patch"));
        QCOMPARE(empty->section, QStringLiteral("Changed"));
        // Explicit nulls count as absent keys and give the same defaults.
        QCOMPARE(TaviReleaseLogRecord::fromJson(R"({"summary":null,"toBuild":null})"), empty);

        const QByteArray full = R"({"timestamp":"2026-03-01T10:00:00Z","app":"Quillon","fromVersion":"1.0.0",
            "toVersion":"1.1.0","fromBuild":100,"toBuild":101,"bumpKind":"minor","section":"Added",
            "summary":"Bridges","details":["obfs4","snowflake"],"summary_i18n":{"tr":"Köprüler"},
            "details_i18n":{"tr":["obfs4 köprüleri"]},"gitCommit":"abc123"})";
        const std::optional<TaviReleaseLogRecord> record = TaviReleaseLogRecord::fromJson(full);
        QVERIFY(record);
        // id joins timestamp, app, toVersion and toBuild with hyphens, in that order.
        QCOMPARE(record->id(), QStringLiteral("2026-03-01T10:00:00Z-Quillon-1.1.0-101"));
        // shortDate takes the date part; the short stamp below shows that a timestamp shorter than
        // a full date comes back unchanged.
        QCOMPARE(record->shortDate(), QStringLiteral("2026-03-01"));
        QCOMPARE(record->details, QStringList({"obfs4", "snowflake"}));
        // All 13 keys are written back, and decoding that object gives an equal record.
        QCOMPARE(record->toJsonObject().size(), 13);
        QCOMPARE(TaviReleaseLogRecord::fromJsonObject(record->toJsonObject()), record);

        TaviReleaseLogRecord shortStamp;
        shortStamp.timestamp = "2026-3";
        QCOMPARE(shortStamp.shortDate(), QStringLiteral("2026-3"));
    }

    void picksTextPerLanguage_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QStringList>("details");
        const QByteArray trEn = R"({"summary":"base","details":["base"],
            "summary_i18n":{"tr":"türkçe","en":"english"},"details_i18n":{"tr":["tr"],"en":["en"]}})";
        QTest::newRow("own entry") << trEn << "tr" << "türkçe" << QStringList{"tr"};
        // A language with no entry of its own takes the English entry ahead of the base text.
        QTest::newRow("English entry for German") << trEn << "de" << "english" << QStringList{"en"};
        QTest::newRow("empty maps give base") << QByteArray(R"({"summary":"base","details":["base"]})") << "tr"
                                              << "base" << QStringList{"base"};
        const QByteArray portuguese = R"({"summary":"base","summary_i18n":{"pt-BR":"brasil","en":"english"},
            "details_i18n":{"pt-PT":[],"pt-BR":[""]}})";
        // pt-PT borrows from pt-BR. Its empty details list is passed over, while pt-BR's list
        // holding one empty string is taken as it stands.
        QTest::newRow("pt-PT falls back to pt-BR") << portuguese << "pt-PT" << "brasil" << QStringList{""};
        // The fallback runs one way only: pt-BR with just a pt-PT entry and no base text gives an
        // empty summary and no details.
        QTest::newRow("pt-BR has no fallback to pt-PT") << QByteArray(R"({"summary_i18n":{"pt-PT":"portugal"}})")
                                                        << "pt-BR" << "" << QStringList{};
        QTest::newRow("zh-Hant falls back to zh-Hans") << QByteArray(R"({"summary_i18n":{"zh-Hans":"简体"}})")
                                                       << "zh-Hant" << "简体" << QStringList{};
        // An empty translation counts as missing, so the English entry wins.
        QTest::newRow("empty entry passed over") << QByteArray(R"({"summary":"base","summary_i18n":{"tr":"","en":"english"}})")
                                                 << "tr" << "english" << QStringList{};
    }

    void picksTextPerLanguage()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, language);
        QFETCH(QString, summary);
        QFETCH(QStringList, details);
        const std::optional<TaviReleaseLogRecord> record = TaviReleaseLogRecord::fromJson(json);
        QVERIFY(record);
        // Every language code in the table must be known to fromRaw, because its result is
        // dereferenced without a check.
        QCOMPARE(record->localizedSummary(*TaviLanguage::fromRaw(language)), summary);
        QCOMPARE(record->localizedDetails(*TaviLanguage::fromRaw(language)), details);
    }

    void readsTheBundledLog()
    {
        QTemporaryDir dir;
        writeLog(dir, "{\"app\":\"Quillon\",\"summary\":\"A\"}\n");
        // writeLog put release-log.jsonl in the directory the bundle points at; the lowercase app
        // name still matches the capitalised one in the record.
        const TaviBundle bundle(dir.path(), dir.path());
        QCOMPARE(summaries(TaviReleaseLogReader::loadBundled(QStringLiteral("quillon"), bundle)), QStringList{"A"});
        QTemporaryDir empty;
        // An empty bundle directory and a missing file both give an empty list, not an error.
        QVERIFY(TaviReleaseLogReader::loadBundled(std::nullopt, TaviBundle(empty.path(), empty.path())).isEmpty());
        QVERIFY(TaviReleaseLogReader::load(dir.filePath("missing.jsonl")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTaviReleaseLogReader)
#include "tst_TaviReleaseLogReader.moc"
