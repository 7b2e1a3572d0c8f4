#include "QuillonApp/Presenters/StudioHopCountry.h"

#include <QTest>

// A relay's country by its fingerprint, as the relay cards show it.
class tst_StudioHopCountry : public QObject
{
    Q_OBJECT

private slots:
    void hopCountry_data()
    {
        QTest::addColumn<QString>("fingerprint");
        QTest::addColumn<QString>("expected");
        QTest::newRow("as reported") << "$AAAA" << "🇩🇪DE";
        QTest::newRow("without the dollar") << "AAAA" << "🇩🇪DE";
        QTest::newRow("lower case") << "$aaaa" << "🇩🇪DE";
        QTest::newRow("key with the dollar") << "BBBB" << "🇳🇱NL";
        QTest::newRow("tor could not place it") << "CCCC" << "🏳️??";
        QTest::newRow("not a country") << "DDDD" << "🏳️??";
        QTest::newRow("not in the map") << "EEEE" << "🏳️??";
    }

    void hopCountry()
    {
        QFETCH(QString, fingerprint);
        // The keys mix bare and "$"-prefixed forms, and the values mix cases and padding, so each
        // row covers one normalization.
        const StudioHopCountry::Map map{{QStringLiteral("AAAA"), QStringLiteral("de")},
                                        {QStringLiteral("$BBBB"), QStringLiteral(" NL ")},
                                        {QStringLiteral("CCCC"), QStringLiteral("??")},
                                        {QStringLiteral("DDDD"), QStringLiteral("a1")}};
        const StudioHopCountry country = StudioHopCountry::lookup(map, fingerprint);
        QTEST(country.flag + country.code, "expected");
    }
};

QTEST_GUILESS_MAIN(tst_StudioHopCountry)
#include "tst_StudioHopCountry.moc"
