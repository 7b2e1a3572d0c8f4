/*
 * Checks the plain Tor record types: connection states and their English and Turkish titles, the
 * exit-country catalogue and its lookup, circuit hops and their roles, and the JSON forms of
 * circuits, streams and exit countries. Each data-driven slot pairs a _data table with a body that
 * fetches every column by name, so the column names and types in the two halves must match. Most
 * checks build hops through the small helper, so only fingerprint and role vary between them.
 */
#include "QuillonCore/Models/TorCircuit.h"
#include "QuillonCore/Models/TorConnectionState.h"
#include "QuillonCore/Models/TorExitCountry.h"
#include "QuillonCore/Models/TorStream.h"

#include <QJsonDocument>
#include <QSet>
#include <QTest>

namespace {
// Builds a hop with an empty nickname, leaving fingerprint and role as the only things a check
// varies.
TorRelayHop hop(const QString &fp, TorRelayRole role)
{
    return TorRelayHop(fp, QString(), role);
}
} // namespace

class TestTorDomainRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void connectionStates_data()
    {
        QTest::addColumn<TorConnectionState>("state");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("progress");
        QTest::addColumn<QString>("titleEN");
        QTest::addColumn<QString>("titleTR");

        QTest::newRow("stopped") << TorConnectionState::makeStopped() << false << 0 << "Disconnected" << "Bağlı Değil";
        QTest::newRow("missing") << TorConnectionState::makeMissingBinary() << false << 0 << "Tor Engine Missing"
                                 << "Tor Motoru Eksik";
        // Progress is clamped into 0..100 while the title shows the raw value: 140 reports
        // progress 100 but reads "Connecting 140%", and -5 reports 0 but reads "Connecting -5%".
        // The Turkish title puts the percent sign before the number.
        QTest::newRow("boot 140") << TorConnectionState::makeBootstrapping(140, "x") << true << 100
                                  << "Connecting 140%" << "Bağlanıyor %140";
        QTest::newRow("boot -5") << TorConnectionState::makeBootstrapping(-5, "x") << true << 0 << "Connecting -5%"
                                 << "Bağlanıyor %-5";
        QTest::newRow("connected") << TorConnectionState::makeConnected() << true << 100 << "Protected via Tor"
                                   << "Tor ile Korunuyor";
        // Reconnecting counts as active even though its progress is 0.
        QTest::newRow("reconnecting") << TorConnectionState::makeReconnecting() << true << 0
                                      << "Rebuilding Circuit..." << "Devre Yenileniyor...";
        // An error state is not active, and its message follows a localized prefix in both
        // languages.
        QTest::newRow("error") << TorConnectionState::makeError("boom") << false << 0 << "Error: boom"
                               << "Hata: boom";
    }

    void connectionStates()
    {
        QFETCH(TorConnectionState, state);
        QFETCH(bool, active);
        QFETCH(int, progress);
        QFETCH(QString, titleEN);
        QFETCH(QString, titleTR);
        QCOMPARE(state.isActive(), active);
        QCOMPARE(state.bootstrapProgress(), progress);
        QCOMPARE(state.statusTitle(TaviLanguage::en), titleEN);
        QCOMPARE(state.statusTitle(TaviLanguage::tr), titleTR);
    }

    void connectionStateEquality()
    {
        // Bootstrapping states compare their message as well as the percent, so 5 with "a" and 5
        // with "b" differ; error states likewise compare their text.
        QCOMPARE(TorConnectionState::makeBootstrapping(5, "a"), TorConnectionState::makeBootstrapping(5, "a"));
        QVERIFY(TorConnectionState::makeBootstrapping(5, "a") != TorConnectionState::makeBootstrapping(5, "b"));
        QVERIFY(TorConnectionState::makeError("a") != TorConnectionState::makeError("b"));
        QVERIFY(TorConnectionState::makeStopped() != TorConnectionState::makeConnected());
    }

    void exitCountryCatalogue()
    {
        const QList<TorExitCountry> &rows = TorExitCountry::catalog();
        // The catalogue has a fixed order: 16 rows, the automatic row first, "RO" last, Germany at
        // index 1 and the row with the Turkish name "İsviçre" at index 3.
        QCOMPARE(rows.size(), 16);
        QVERIFY(rows.first().isAutomatic());
        // The automatic row's flag is compared against a fixed UTF-8 byte sequence.
        QCOMPARE(rows.first().flag, QString::fromUtf8("\xF0\x9F\x8C\x90"));
        QCOMPARE(rows.last().code, QString("RO"));
        QCOMPARE(rows.at(1).flag, QString::fromUtf8("🇩🇪"));
        QCOMPARE(rows.at(3).displayName(TaviLanguage::tr), QString("İsviçre"));
    }

    void exitCountryFind_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("nameEN");
        QTest::addColumn<bool>("whiteFlag");
        // find trims and upper-cases its input, so " de\n" finds "DE". An unknown code yields a
        // placeholder row whose code and both names are the normalised input and whose flag is a
        // fixed fallback; empty input gives the same placeholder with an empty code.
        QTest::newRow("germany padded") << " de\n" << "DE" << "Germany" << false;
        QTest::newRow("auto") << "auto" << "AUTO" << "Automatic (Fastest)" << false;
        QTest::newRow("unknown") << "xx" << "XX" << "XX" << true;
        QTest::newRow("empty") << "" << "" << "" << true;
    }

    void exitCountryFind()
    {
        QFETCH(QString, input);
        QFETCH(QString, code);
        QFETCH(QString, nameEN);
        QFETCH(bool, whiteFlag);
        const TorExitCountry row = TorExitCountry::find(input);
        QCOMPARE(row.code, code);
        QCOMPARE(row.nameEN, nameEN);
        // Only placeholder rows check the fallback flag and that the Turkish name equals the code.
        if (whiteFlag) {
            QCOMPARE(row.flag, QString::fromUtf8("\xF0\x9F\x8F\xB3\xEF\xB8\x8F"));
            QCOMPARE(row.nameTR, code);
        }
        // The constructor upper-cases but does not trim, so " de" becomes " DE", unlike find.
        QCOMPARE(TorExitCountry(" de", "f", "a", "b").code, QString(" DE"));
    }

    void circuitHops()
    {
        const TorRelayHop m = hop("$M", TorRelayRole::middle);
        const TorRelayHop e1 = hop("$E1", TorRelayRole::exit);
        const TorRelayHop e2 = hop("$E2", TorRelayRole::exit);
        // No hop has the guard role, so guardHop falls back to the first hop, m; with two exit
        // hops, exitHop returns the last one, e2.
        const TorCircuit noGuard("1", "built", {m, e1, e2}, "GENERAL", std::nullopt);
        QCOMPARE(noGuard.guardHop(), m);
        QCOMPARE(noGuard.middleHop(), m);
        QCOMPARE(noGuard.exitHop(), e2);
        QVERIFY(noGuard.isBuilt());
        // The status is matched without regard to letter case: "Built" counts as built, "EXTENDED"
        // does not.
        QVERIFY(TorCircuit("1", "Built", {}, "", std::nullopt).isBuilt());
        QVERIFY(!TorCircuit("1", "EXTENDED", {}, "", std::nullopt).isBuilt());
        // A default circuit has no hops, so guardHop gives an empty optional.
        QVERIFY(!TorCircuit().guardHop());

        // Hops that differ only in role are different hops.
        const TorRelayHop g = hop("$E1", TorRelayRole::guard);
        QVERIFY(g != e1);
        QVERIFY(g.id() != e1.id());
        // The id is the role name, a dash and the fingerprint; the set keeping both hops shows the
        // hash takes the role into account too.
        QCOMPARE(g.id(), QString("guard-$E1"));
        QCOMPARE(QSet<TorRelayHop>({g, e1}).size(), 2);
    }

    void shortFingerprint_data()
    {
        QTest::addColumn<QString>("fingerprint");
        QTest::addColumn<QString>("expected");
        // One leading '$' is dropped and the first ten characters kept: "$ABCDEF0123456789" gives
        // "ABCDEF0123", "$$AB" loses just one '$', and "ABC" is shorter than ten and stays as it
        // is.
        QTest::newRow("long") << "$ABCDEF0123456789" << "ABCDEF0123";
        QTest::newRow("double dollar") << "$$AB" << "$AB";
        QTest::newRow("short") << "ABC" << "ABC";
    }

    void shortFingerprint()
    {
        QFETCH(QString, fingerprint);
        QFETCH(QString, expected);
        QCOMPARE(TorRelayHop(fingerprint, "", TorRelayRole::guard).shortFingerprint(), expected);
    }

    void jsonForms()
    {
        const TorCircuit c("7", "BUILT", {hop("$A", TorRelayRole::guard), TorRelayHop("$B", "beta", TorRelayRole::exit)},
                           "GENERAL", std::nullopt);
        const QJsonObject o = c.toJson();
        // A circuit with no creation time writes no timeCreated key, and reading it back gives no
        // time again.
        QVERIFY(!o.contains("timeCreated"));
        QCOMPARE(TorCircuit::fromJson(o), c);
        TorCircuit timed = c;
        timed.timeCreated = QString();
        QVERIFY(timed != c); // an empty time differs from none
        // An empty creation time is written and read back as present.
        QCOMPARE(TorCircuit::fromJson(timed.toJson()), timed);

        QJsonObject noPurpose = o;
        noPurpose.remove("purpose");
        // purpose is required: without it fromJson gives an empty optional.
        QVERIFY(!TorCircuit::fromJson(noPurpose));
        QJsonObject badRole = QJsonDocument::fromJson(R"({"id":"1","status":"B","purpose":"P",
            "hops":[{"fingerprint":"$A","nickname":"a","role":"Guard"}]})").object();
        // Role names must match exactly, so "Guard" with a capital makes the whole circuit fail to
        // decode.
        QVERIFY(!TorCircuit::fromJson(badRole));
        QJsonObject nullTime = o;
        nullTime.insert("timeCreated", QJsonValue::Null);
        // A JSON null timeCreated decodes the same as a missing key.
        QCOMPARE(TorCircuit::fromJson(nullTime), c);

        const TorStream s("12", "OPEN", "7", "example.org:443");
        QCOMPARE(TorStream::fromJson(s.toJson()), s);
        QJsonObject noTarget = s.toJson();
        noTarget.remove("targetHostPort");
        // A stream without targetHostPort is rejected.
        QVERIFY(!TorStream::fromJson(noTarget));

        const TorExitCountry de = TorExitCountry::find("DE");
        QCOMPARE(TorExitCountry::fromJson(de.toJson()), de);
        QJsonObject noFlag = de.toJson();
        noFlag.remove("flag");
        // An exit country without flag is rejected.
        QVERIFY(!TorExitCountry::fromJson(noFlag));
    }
};

QTEST_GUILESS_MAIN(TestTorDomainRecords)
#include "tst_TorDomainRecords.moc"
