/*
 * Tests TaviAppIdentity's catalogue of product identities: its 82 cases and their raw values,
 * round trips through raw text, JSON and hash, and a few pinned positions. resolve is checked on
 * loose names. It ignores case, trailing dots and spaces, resolves a bundle id by its last part,
 * and maps alias names onto their product; any other name gives no identity. fromRaw and fromJson
 * accept only an exact raw string, and identify takes the first of its four names that resolves.
 * current follows the running application's desktop file name first, then its application name.
 */
#include "TaviKit/Design/Emblems/TaviAppIdentity.h"

#include <QJsonValue>
#include <QSet>
#include <QTest>

// Lets optional identities travel in QTest data columns and QCOMPARE; none stands for no identity.
Q_DECLARE_METATYPE(std::optional<TaviAppIdentity>)

namespace {
using Identity = std::optional<TaviAppIdentity>;
const Identity none;
Identity is(TaviAppIdentity::Value value) { return TaviAppIdentity(value); }
} // namespace

class TestTaviAppIdentity : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void catalogueShape()
    {
        const auto cases = TaviAppIdentity::allCases();
        // 82 cases, and each raw value is lowercase ASCII letters only.
        QCOMPARE(cases.size(), 82);
        QSet<QString> raws;
        for (TaviAppIdentity identity : cases) {
            const QString raw = identity.rawValue();
            QVERIFY2(QRegularExpression("^[a-z]+$").match(raw).hasMatch(), qPrintable(raw));
            raws.insert(raw);
            // Each raw value leads back to its case through fromRaw, JSON and resolve, and hashes
            // like its raw string under the same seed.
            QCOMPARE(TaviAppIdentity::fromRaw(raw), identity);
            QCOMPARE(TaviAppIdentity::fromJson(identity.toJson()), identity);
            QCOMPARE(qHash(identity, 7), qHash(raw, 7));
            // No raw value is an alias key.
            QCOMPARE(TaviAppIdentity::resolve(raw), identity);
        }
        // 82 distinct raw values, so no two cases share one.
        QCOMPARE(raws.size(), 82);
        // Pinned positions in allCases; moving a case in the enumeration changes its index and
        // fails this check.
        const QList<QPair<int, QString>> fixed = {
            {16, "harrowin"}, {17, "gallivor"}, {23, "carrowen"}, {27, "sorrelin"}, {40, "cassivel"},
            {41, "ondrel"}, {50, "pellucid"}, {51, "verrine"}, {52, "straken"}, {56, "wendmark"},
            {63, "quillon"}, {65, "brannock"}, {66, "felspar"}};
        for (const auto &[index, raw] : fixed)
            QCOMPARE(cases[index].rawValue(), raw);
        // wendgrid and wendmark build equal identities, yet fromRaw rejects the text wendgrid.
        QCOMPARE(TaviAppIdentity(TaviAppIdentity::wendgrid), TaviAppIdentity(TaviAppIdentity::wendmark));
    }

    void resolve_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Identity>("expected");
        // Case is folded, a bundle id resolves by its last part, and a trailing dot is ignored.
        QTest::newRow("bundle id") << "com.brimstead.quillon" << is(TaviAppIdentity::quillon);
        QTest::newRow("capitalised") << "Quillon" << is(TaviAppIdentity::quillon);
        QTest::newRow("upper") << "QUILLON" << is(TaviAppIdentity::quillon);
        QTest::newRow("trailing dot") << "com.brimstead.quillon." << is(TaviAppIdentity::quillon);
        // A name with nothing left once dots are dropped gives no identity, and so does any extra
        // suffix, word or non-ASCII letter.
        QTest::newRow("dots only") << "..." << none;
        QTest::newRow("empty") << "" << none;
        QTest::newRow(".app") << "Quillon.app" << none;
        QTest::newRow("cli") << "quillon-cli" << none;
        QTest::newRow("studio") << "Quillon Studio" << none;
        QTest::newRow("umlaut") << QString::fromUtf8("Quill\u00f6n") << none;
        // Spaces are dropped before matching. The alias rows map other names, including a first
        // word alone, onto their product.
        QTest::newRow("spaces dropped") << "Tide Post" << is(TaviAppIdentity::tidePost);
        QTest::newRow("alias earlier name") << "Wendgrid" << is(TaviAppIdentity::wendmark);
        QTest::newRow("alias long") << "Tide Lantern Harbor Post" << is(TaviAppIdentity::tidePost);
        QTest::newRow("alias shorter") << "tide-lantern-post" << is(TaviAppIdentity::tidePost);
        QTest::newRow("alias first word 1") << "Marrow" << is(TaviAppIdentity::marrowNote);
        QTest::newRow("alias first word 9") << "com.brimstead.juniper" << is(TaviAppIdentity::juniperDesk);
        QTest::newRow("raw of aliased") << "wendmark" << is(TaviAppIdentity::wendmark);
        // Digits are kept, so quillon2 matches nothing.
        QTest::newRow("digits kept") << "quillon2" << none;
    }
    void resolve()
    {
        QFETCH(QString, name);
        QFETCH(Identity, expected);
        QCOMPARE(TaviAppIdentity::resolve(name), expected);
    }

    void rawValueIsExact()
    {
        // fromRaw takes only the exact raw value, with no case folding and no aliases; fromJson
        // also refuses a number.
        QCOMPARE(TaviAppIdentity::fromRaw("Quillon"), none);
        QCOMPARE(TaviAppIdentity::fromRaw("wendgrid"), none);
        QCOMPARE(TaviAppIdentity::fromJson(QJsonValue("quillon")), is(TaviAppIdentity::quillon));
        QCOMPARE(TaviAppIdentity::fromJson(QJsonValue("Quillon")), none);
        QCOMPARE(TaviAppIdentity::fromJson(QJsonValue(63)), none);
    }

    void identifyOrder_data()
    {
        QTest::addColumn<QStringList>("names"); // bundle id, display name, bundle name, process name
        QTest::addColumn<Identity>("expected");
        // The bundle id wins even when every other name says Felspar. When it resolves to nothing,
        // the display name is used before the bundle name quillon.
        QTest::newRow("bundle wins") << QStringList{"com.brimstead.quillon", "Felspar", "felspar", "felspar"} << is(TaviAppIdentity::quillon);
        QTest::newRow("display next") << QStringList{"org.example.tool", "Felspar", "quillon", ""} << is(TaviAppIdentity::felspar);
        QTest::newRow("bundle name") << QStringList{"", "", "Verrine", "x"} << is(TaviAppIdentity::verrine);
        QTest::newRow("process alone") << QStringList{"", "Some Tool", "", "quillon"} << is(TaviAppIdentity::quillon);
        // A test binary's process name resolves to nothing.
        QTest::newRow("nothing") << QStringList{"", "", "", "tst_thing"} << none;
    }
    void identifyOrder()
    {
        QFETCH(QStringList, names);
        QFETCH(Identity, expected);
        QCOMPARE(TaviAppIdentity::identify(names[0], names[1], names[2], names[3]), expected);
    }

    void currentFollowsTheApplication()
    {
        QCOMPARE(TaviAppIdentity::current(), none); // tst_TaviAppIdentity is no product
        // The desktop file name is consulted first; once it is cleared, the application name
        // decides.
        QGuiApplication::setDesktopFileName("com.brimstead.quillon");
        QCOMPARE(TaviAppIdentity::current(), is(TaviAppIdentity::quillon));
        QGuiApplication::setDesktopFileName(QString());
        QCoreApplication::setApplicationName("Brannock");
        QCOMPARE(TaviAppIdentity::current(), is(TaviAppIdentity::brannock));
        // Puts back the test binary's own name, which resolves to no identity.
        QCoreApplication::setApplicationName("tst_TaviAppIdentity");
    }
};

QTEST_MAIN(TestTaviAppIdentity)
#include "tst_TaviAppIdentity.moc"
