/*
 * Tests the value records used by the engine. A `TorTrafficSnapshot` clamps negative or NaN rates
 * to zero when built, compares its timestamp in equality, and round-trips through JSON. A
 * `TorLeakCheckResult` decodes from JSON only when every required field is present with the right
 * type, and it writes `exitCountry` back only when the field has a value.
 */
#include "QuillonCore/Models/TorLeakCheckResult.h"
#include "QuillonCore/Models/TorTrafficSnapshot.h"

#include <QJsonDocument>
#include <QTest>

#include <cmath>

class TestTorEngineRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Negative and NaN rates are stored as 0, while positive ones are kept.
    void snapshotClampsRates_data()
    {
        QTest::addColumn<double>("given");
        QTest::addColumn<double>("stored");
        QTest::newRow("negative") << -5.0 << 0.0;
        QTest::newRow("nan") << std::nan("") << 0.0;
        QTest::newRow("positive") << 12.5 << 12.5;
    }
    void snapshotClampsRates()
    {
        QFETCH(double, given);
        QFETCH(double, stored);
        // Both rates get the same value, so one row checks both getters.
        const TorTrafficSnapshot s(1, 2, given, given, QDateTime::currentDateTimeUtc());
        QCOMPARE(s.downloadBytesPerSec(), stored);
        QCOMPARE(s.uploadBytesPerSec(), stored);
    }

    void snapshotEqualityAndJson()
    {
        // A fixed UTC time lets the JSON round trip compare exactly.
        const QDateTime t(QDate(2026, 5, 1), QTime(10, 0, 0), Qt::UTC);
        const TorTrafficSnapshot a(100, 200, 1.5, 2.5, t);
        // Equality includes the timestamp, so one second apart counts as different.
        QVERIFY(!(a == TorTrafficSnapshot(100, 200, 1.5, 2.5, t.addSecs(1))));
        const auto back = TorTrafficSnapshot::fromJson(a.toJson());
        QVERIFY(back);
        QVERIFY(*back == a);
        QJsonObject missing = a.toJson();
        missing.remove("uploadBytesPerSec");
        // A missing rate key makes the decoding fail instead of defaulting.
        QVERIFY(!TorTrafficSnapshot::fromJson(missing));
        // The reader keeps the rates as written, without the initialiser's clamping.
        QJsonObject negative = a.toJson();
        negative["downloadBytesPerSec"] = -3.0;
        QCOMPARE(TorTrafficSnapshot::fromJson(negative)->downloadBytesPerSec(), -3.0);
    }

    void leakResultJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<QString>("country");
        // `base` lacks braces and `exitCountry`, so each row wraps it and can add that field.
        const QByteArray base = R"("isUsingTor":true,"exitIP":"198.51.100.7","dnsLeakSuspected":false,)"
                                R"("checkedAt":"2026-05-01T10:00:00Z","note":"ok")";
        QTest::newRow("no country") << "{" + base + "}" << true << QString();
        // A null country reads the same as an absent one.
        QTest::newRow("null country") << "{" + base + R"(,"exitCountry":null})" << true << QString();
        QTest::newRow("country") << "{" + base + R"(,"exitCountry":"DE"})" << true << QString("DE");
        QTest::newRow("wrong type") << QByteArray(R"({"isUsingTor":"yes","exitIP":"x","dnsLeakSuspected":false,)"
                                                  R"("checkedAt":"2026-05-01T10:00:00Z","note":"n"})")
                                    << false << QString();
        // A timestamp with fractional seconds is refused.
        QTest::newRow("fractional date") << QByteArray(R"({"isUsingTor":true,"exitIP":"x","dnsLeakSuspected":false,)"
                                                       R"("checkedAt":"2026-05-01T10:00:00.5Z","note":"n"})")
                                         << false << QString();
        QTest::newRow("missing note") << QByteArray(R"({"isUsingTor":true,"exitIP":"x","dnsLeakSuspected":false,)"
                                                    R"("checkedAt":"2026-05-01T10:00:00Z"})")
                                      << false << QString();
    }
    void leakResultJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QFETCH(QString, country);
        const auto r = TorLeakCheckResult::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(bool(r), decodes);
        if (!r)
            return;
        QCOMPARE(r->exitCountry().value_or(QString()), country);
        QCOMPARE(r->exitCountry().has_value(), !country.isEmpty());
        // Re-encoding and decoding must give an equal record, and `toJson` leaves out
        // `exitCountry` when it has no value.
        QVERIFY(*TorLeakCheckResult::fromJson(r->toJson()) == *r);
        QCOMPARE(r->toJson().contains("exitCountry"), !country.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTorEngineRecords)
#include "tst_TorEngineRecords.moc"
