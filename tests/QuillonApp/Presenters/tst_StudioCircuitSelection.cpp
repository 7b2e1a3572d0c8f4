/*
 * Checks how StudioCircuitSelection picks the circuit the map draws, and how it reads tor's
 * creation times. The helpers build built three-hop circuits. They also build a country map keyed
 * by the same exit fingerprints the circuits carry, so country lookups succeed. The expected
 * choices go in order: a selected circuit ID first. Next, circuits of purpose GENERAL or
 * CONFLUX_LINKED, with those exiting in the chosen country ahead. Among these the newest wins, a
 * timed circuit beating an untimed one and the first listed winning when none is timed. Failing
 * all that, the first built circuit.
 */
#include "StudioPresenterFixtures.h"

#include "QuillonApp/Presenters/StudioCircuitSelection.h"

#include <QTest>
#include <QTimeZone>

using namespace StudioPresenterFixtures;

namespace {

// A built three-hop circuit "<id>" through the exit relay "E<exit>", with tor's purpose and
// TIME_CREATED ("": none).
TorCircuit exitCircuit(const QString &id, const QString &exit, const QString &purpose, const QString &created)
{
    // The creation time is set only when one is given, so an empty argument yields a circuit with
    // no creation time.
    TorCircuit c = circuit(id, QStringLiteral("BUILT"), QStringLiteral("gG%1 mM%1 eE").arg(id) + exit, purpose);
    if (!created.isEmpty())
        c.timeCreated = created;
    return c;
}

// The country map as the telemetry fills it: the fingerprint of exit "E<name>" → code.
StudioHopCountry::Map exitCountries(const QHash<QString, QString> &codes)
{
    StudioHopCountry::Map map;
    for (auto it = codes.cbegin(); it != codes.cend(); ++it)
        map.insert(circuit(QString(), QString(), QStringLiteral("eE") + it.key()).hops.first().fingerprint, it.value());
    return map;
}

const QString kGeneral = QStringLiteral("GENERAL");
const QString kConflux = QStringLiteral("CONFLUX_LINKED");

} // namespace

// Which circuit the map draws: the one tor would give a new stream now.
class tst_StudioCircuitSelection : public QObject
{
    Q_OBJECT

private slots:
    // Each row lists the circuits, an optional selected ID, the exit country as stored, and the ID
    // expected to be featured, where an empty ID means none.
    void featuredCircuit_data()
    {
        QTest::addColumn<QList<TorCircuit>>("circuits");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("exitCountry"); // as the settings hold it
        QTest::addColumn<QString>("featured");

        // These three times differ by fractions of a second and by minutes, so the ordering
        // depends on the fractional part.
        const QString t1 = QStringLiteral("2026-03-01T12:00:00.250000");
        const QString t2 = QStringLiteral("2026-03-01T12:00:00.500000");
        const QString t3 = QStringLiteral("2026-03-01T12:05:00");

        // tor 0.4.8 and later: exit circuits are conflux-linked pairs beside older general ones.
        QTest::newRow("conflux-linked counts with general: the newest")
            << QList<TorCircuit>{exitCircuit("1", "DE", kGeneral, t1), exitCircuit("2", "NL", kConflux, t3),
                                 exitCircuit("3", "NL", kConflux, t2)}
            << "" << "AUTO" << "2";
        QTest::newRow("a newer general over an older conflux pair")
            << QList<TorCircuit>{exitCircuit("1", "DE", kConflux, t1), exitCircuit("2", "DE", kGeneral, t2)} << ""
            << "AUTO" << "2";
        // Circuit 1's time is a quarter second later than circuit 2's, so circuit 1 must be chosen
        // even though only the fraction differs.
        QTest::newRow("fractions of a second count")
            << QList<TorCircuit>{exitCircuit("1", "DE", kGeneral, t2), exitCircuit("2", "DE", kGeneral, t1)} << ""
            << "AUTO" << "1";
        // Tors that name general circuits only, or give no creation time: the first, as listed.
        QTest::newRow("no creation times: the first")
            << QList<TorCircuit>{exitCircuit("1", "DE", kGeneral, ""), exitCircuit("2", "NL", kGeneral, "")} << ""
            << "AUTO" << "1";
        // Here the timed circuit comes second but still wins over the first, untimed one.
        QTest::newRow("a timed circuit before an untimed one")
            << QList<TorCircuit>{exitCircuit("1", "DE", kGeneral, ""), exitCircuit("2", "NL", kGeneral, t1)} << ""
            << "AUTO" << "2";
        QTest::newRow("an unreadable time counts as none")
            << QList<TorCircuit>{exitCircuit("1", "DE", kGeneral, "yesterday"), exitCircuit("2", "NL", kGeneral, t1)}
            << "" << "AUTO" << "2";
        // The chosen country: a circuit through an exit elsewhere is left over from before the
        // switch (tor gives it no new streams) while one through the chosen country exists.
        QTest::newRow("inside the chosen country before a newer one outside")
            << QList<TorCircuit>{exitCircuit("1", "DE", kConflux, t3), exitCircuit("2", "NL", kConflux, t1),
                                 exitCircuit("3", "DE", kGeneral, t2)}
            << "" << "NL" << "2";
        // The stored code may carry spaces and lower case, so the match must trim it and ignore
        // case.
        QTest::newRow("the chosen code as the settings may hold it")
            << QList<TorCircuit>{exitCircuit("1", "DE", kConflux, t3), exitCircuit("2", "NL", kConflux, t1)} << ""
            << " nl " << "2";
        QTest::newRow("none inside: the newest outside")
            << QList<TorCircuit>{exitCircuit("1", "DE", kConflux, t1), exitCircuit("2", "SE", kGeneral, t2)} << ""
            << "NL" << "2";
        QTest::newRow("an exit whose country is not known is not inside")
            << QList<TorCircuit>{exitCircuit("1", "XX", kGeneral, t3), exitCircuit("2", "NL", kGeneral, t1)} << ""
            << "NL" << "2";
        QTest::newRow("automatic: no country preferred")
            << QList<TorCircuit>{exitCircuit("1", "NL", kGeneral, t1), exitCircuit("2", "DE", kGeneral, t2)} << ""
            << "AUTO" << "2";
        // Circuits tor gives no new stream to stand back.
        QTest::newRow("a conflux set still being built is not drawn")
            << QList<TorCircuit>{exitCircuit("1", "NL", QStringLiteral("CONFLUX_UNLINKED"), t3),
                                 exitCircuit("2", "DE", kGeneral, t1)}
            << "" << "NL" << "2";
        QTest::newRow("onion-service circuits stand back")
            << QList<TorCircuit>{exitCircuit("1", "NL", QStringLiteral("HS_VANGUARDS"), t3),
                                 exitCircuit("2", "DE", kConflux, t1)}
            << "" << "NL" << "2";
        // Circuit 1 is still LAUNCHED and circuit 2 has an onion-service purpose. So the first
        // built circuit, 2, is chosen.
        QTest::newRow("nothing else: the first built")
            << QList<TorCircuit>{circuit("1", QStringLiteral("LAUNCHED"), QStringLiteral("gG1")),
                                 exitCircuit("2", "NL", QStringLiteral("HS_VANGUARDS"), t1)}
            << "" << "NL" << "2";
        // The selected ID overrides both the chosen country and the creation times.
        QTest::newRow("the selected circuit wins")
            << QList<TorCircuit>{exitCircuit("1", "DE", kConflux, t1), exitCircuit("2", "NL", kConflux, t3)} << "1"
            << "NL" << "1";
    }

    void featuredCircuit()
    {
        QFETCH(QList<TorCircuit>, circuits);
        QFETCH(QString, selected);
        QFETCH(QString, exitCountry);
        StudioCircuitSelection::Choice choice;
        if (!selected.isEmpty())
            choice.selectedCircuitID = selected;
        choice.exitCountryCode = exitCountry;
        // As tor answers them, lower case; "XX" stands for an exit tor cannot place.
        choice.hopCountries = exitCountries(
            {{QStringLiteral("DE"), QStringLiteral("de")}, {QStringLiteral("NL"), QStringLiteral("nl")},
             {QStringLiteral("SE"), QStringLiteral("se")}, {QStringLiteral("XX"), QStringLiteral("??")}});
        // An empty expected ID stands for no featured circuit at all.
        const std::optional<TorCircuit> featured = StudioCircuitSelection::featuredCircuit(circuits, choice);
        QTEST(featured ? featured->id : QString(), "featured");
    }

    void creationTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("microseconds"); // -1: none
        // Milliseconds times 1000 gives the microsecond value of whole seconds at noon UTC, which
        // the fraction cases then add to.
        const qint64 noon = QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch() * 1000;
        QTest::newRow("tor's form") << "2026-03-01T12:00:00.250000" << noon + 250000;
        QTest::newRow("whole seconds") << "2026-03-01T12:00:00" << noon;
        // A fraction shorter than six digits is right-padded, so .5 means 500000 microseconds. One
        // longer than six digits is cut, not rounded.
        QTest::newRow("short fraction") << "2026-03-01T12:00:00.5" << noon + 500000;
        QTest::newRow("nanoseconds cut to micro") << "2026-03-01T12:00:00.123456789" << noon + 123456;
        // A dot with no digits and a fraction containing letters both read as no time, not as
        // whole seconds.
        QTest::newRow("empty fraction") << "2026-03-01T12:00:00." << qint64(-1);
        QTest::newRow("letters in the fraction") << "2026-03-01T12:00:00.12a" << qint64(-1);
        QTest::newRow("no date") << "12:00:00" << qint64(-1);
    }

    void creationTimes()
    {
        QFETCH(QString, text);
        QFETCH(qint64, microseconds);
        const std::optional<qint64> parsed = StudioCircuitSelection::creationMicroseconds(text);
        QCOMPARE(parsed.value_or(-1), microseconds);
        // A missing time string must also read as no time.
        QVERIFY(!StudioCircuitSelection::creationMicroseconds(std::nullopt));
    }
};

QTEST_GUILESS_MAIN(tst_StudioCircuitSelection)
#include "tst_StudioCircuitSelection.moc"
