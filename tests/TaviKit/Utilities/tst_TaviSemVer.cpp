/*
 * Exercises the version types. TaviAppVersion reads a short version and build number from a
 * bundle's info map; TaviSemVer parses, orders, hashes, bumps and codes versions as JSON;
 * validateTransition allows only single steps between versions. Failures come as thrown
 * TaviSemVerError values, whose kind, from and to strings and description are compared directly.
 * Table rows mark success with an empty string or -1, so each row states either the accepted
 * result or the expected error.
 */
#include "TaviKit/Utilities/TaviAppVersion.h"
#include "TaviKit/Utilities/TaviSemVer.h"
#include "TaviKit/Utilities/TaviSemVerError.h"

#include <QJsonDocument>
#include <QTest>

#include <limits>

namespace {

// The largest value a component can hold; the limit rows use it to show that bumps refuse to
// overflow.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// Uses the throwing parse, so a bad literal here would end the test with an exception.
TaviSemVer v(const char *text)
{
    return TaviSemVer::parse(QString::fromLatin1(text));
}

} // namespace

class TestTaviSemVer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsTheBundleVersion_data()
    {
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<QString>("shortVersion");
        QTest::addColumn<QString>("buildNumber");
        // Surrounding whitespace is trimmed from both values.
        QTest::newRow("trimmed") << QVariantMap{{"CFBundleShortVersionString", " 2.3.1\n"}, {"CFBundleVersion", "42"}}
                                 << "2.3.1" << "42";
        // Missing or blank keys give the default fallbacks, 1.0.0 and 100.
        QTest::newRow("missing") << QVariantMap{} << "1.0.0" << "100";
        QTest::newRow("blank") << QVariantMap{{"CFBundleShortVersionString", "  "}, {"CFBundleVersion", "\n"}}
                               << "1.0.0" << "100";
        // A build number stored as an integer rather than a string is not converted; the fallback
        // 100 is used instead.
        QTest::newRow("build as a number") << QVariantMap{{"CFBundleShortVersionString", "3.0.0"}, {"CFBundleVersion", 7}}
                                           << "3.0.0" << "100";
    }

    void readsTheBundleVersion()
    {
        QFETCH(QVariantMap, info);
        QFETCH(QString, shortVersion);
        QFETCH(QString, buildNumber);
        // Both bundle paths point nowhere, so only the info map supplies values.
        const TaviAppVersion version = TaviAppVersion::current(TaviBundle("/nowhere", "/nowhere", info));
        QCOMPARE(version, (TaviAppVersion{shortVersion, buildNumber}));
        // Fallbacks are used exactly as passed.
        QCOMPARE(TaviAppVersion::current(TaviBundle(), " 9 ", "b").shortVersion, QStringLiteral(" 9 "));
    }

    void displaysVersions()
    {
        const TaviAppVersion version{"1.0.0", "100"};
        QCOMPARE(version.tag(), QStringLiteral("v1.0.0"));
        QCOMPARE(version.detailedDisplay(), QStringLiteral("v1.0.0 (100)"));
        // semVer parses the short version; text such as beta gives nullopt instead of throwing.
        QCOMPARE(version.semVer(), std::optional<TaviSemVer>(TaviSemVer(1, 0, 0)));
        QCOMPARE(TaviAppVersion({"beta", "1"}).semVer(), std::nullopt);
        // The main bundle carries this build's version.
        QCOMPARE(TaviAppVersion::current().shortVersion, QStringLiteral(QUILLON_VERSION_STRING));
    }

    void parsesVersions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: does not parse
        QTest::newRow("v") << "v1.2.3" << "1.2.3";
        QTest::newRow("V") << "V1.2.3" << "1.2.3";
        QTest::newRow("blanks") << " 1.2.3\n" << "1.2.3";
        // Each part reads as an ordinary integer, so leading zeros and one plus sign are accepted:
        // 01.002.3 describes as 1.2.3.
        QTest::newRow("leading zeros") << "01.002.3" << "1.2.3";
        QTest::newRow("plus sign") << "+1.2.3" << "1.2.3";
        // A component may reach the qint64 maximum; one more, in the out-of-range row, is refused
        // rather than wrapped.
        QTest::newRow("largest") << "9223372036854775807.0.0" << "9223372036854775807.0.0";
        QTest::newRow("two parts") << "1.2" << "";
        QTest::newRow("four parts") << "1.2.3.4" << "";
        QTest::newRow("empty part") << "1..3" << "";
        QTest::newRow("trailing dot") << "1.2.3." << "";
        QTest::newRow("leading dot") << ".1.2.3" << "";
        // Pre-release and build-metadata suffixes are refused; only three numeric parts are
        // accepted.
        QTest::newRow("pre-release") << "1.2.3-beta" << "";
        QTest::newRow("build metadata") << "1.2.3+5" << "";
        QTest::newRow("two v") << "vv1.2.3" << "";
        QTest::newRow("negative") << "1.-2.3" << "";
        QTest::newRow("two signs") << "++1.2.3" << "";
        QTest::newRow("sign alone") << "+.2.3" << "";
        QTest::newRow("inner blank") << "1. 2.3" << "";
        QTest::newRow("out of range") << "9223372036854775808.0.0" << "";
        // A digit outside ASCII is refused even though Unicode counts it as a digit.
        QTest::newRow("non-ASCII digit") << "\u0661.2.3" << "";
        QTest::newRow("empty") << "" << "";
    }

    void parsesVersions()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const std::optional<TaviSemVer> parsed = TaviSemVer::fromString(text);
        // fromString returns nullopt where parse throws; for failing rows both paths are checked
        // to agree.
        QCOMPARE(parsed ? parsed->description() : QString(), expected);
        if (expected.isEmpty()) {
            try {
                TaviSemVer::parse(text);
                QFAIL("parsed");
            } catch (const TaviSemVerError &error) {
                // The error carries the text exactly as given, blanks included.
                QCOMPARE(error, TaviSemVerError::invalidFormat(text));
            }
        }
    }

    void describesInvalidInput()
    {
        QCOMPARE(TaviSemVerError::invalidFormat("x").description(),
                 QStringLiteral("Invalid SemVer 2.0.0 string: 'x' (expected MAJOR.MINOR.PATCH)."));
        // The constructor clamps negative components to zero.
        QCOMPARE(TaviSemVer(-1, 2, -3), TaviSemVer(0, 2, 0));
        // Components compare as numbers, not text: 10 beats 9 in the minor place.
        QVERIFY(v("1.10.0") > v("1.9.9"));
        QVERIFY(v("2.0.0") > v("1.99.99"));
        // Equal versions hash equally whether parsed or constructed.
        QCOMPARE(qHash(v("1.2.3")), qHash(TaviSemVer(1, 2, 3)));
    }

    void validatesTransitions_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("error"); // -1: accepted
        const int downgrade = int(TaviSemVerError::Kind::downgradeNotAllowed);
        const int multi = int(TaviSemVerError::Kind::multiStepJumpBlocked);
        const int unexpected = int(TaviSemVerError::Kind::unexpectedBumpKind);
        QTest::newRow("patch") << "1.2.3" << "1.2.4" << "patch" << -1;
        QTest::newRow("minor") << "1.2.3" << "1.3.0" << "minor" << -1;
        QTest::newRow("major") << "1.2.3" << "2.0.0" << "major" << -1;
        // A build bump accepts an unchanged version.
        QTest::newRow("build") << "1.2.3" << "1.2.3" << "build" << -1;
        // A downgrade is reported as a downgrade whatever bump kind was asked for.
        QTest::newRow("downgrade") << "1.2.3" << "1.2.2" << "major" << downgrade;
        // Raising patch by 2 is a multi-step jump, not a mismatch of kind.
        QTest::newRow("two patches") << "1.2.3" << "1.2.5" << "patch" << multi;
        QTest::newRow("two minors") << "1.2.3" << "1.4.0" << "minor" << multi;
        QTest::newRow("two majors") << "1.2.3" << "3.0.0" << "major" << multi;
        // A valid single step of another kind gives unexpectedBumpKind. So does a minor or major
        // step that leaves a lower component unreset.
        QTest::newRow("minor asked as patch") << "1.2.3" << "1.3.0" << "patch" << unexpected;
        QTest::newRow("minor without patch reset") << "1.2.3" << "1.3.1" << "minor" << unexpected;
        QTest::newRow("major without minor reset") << "1.2.3" << "2.1.0" << "major" << unexpected;
        // A patch bump requires a change, so an unchanged version is refused.
        QTest::newRow("no change asked as patch") << "1.2.3" << "1.2.3" << "patch" << unexpected;
        // Patch is at its limit; 1.3.0 is a valid minor step, so asking for patch gives
        // unexpectedBumpKind rather than an overflow.
        QTest::newRow("patch at the limit") << "1.2.9223372036854775807" << "1.3.0" << "patch" << unexpected;
        QTest::newRow("major at the limit") << "9223372036854775807.0.0" << "9223372036854775807.0.0" << "major"
                                            << unexpected;
        // A jump from 0 to the largest major is reported as multi-step.
        QTest::newRow("huge jump") << "0.0.0" << "9223372036854775807.0.0" << "major" << multi;
    }

    void validatesTransitions()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, kind);
        QFETCH(int, error);
        // Every kind in the table must be known to fromRaw, because its result is dereferenced
        // without a check.
        const TaviVersionBumpKind bump = *TaviVersionBumpKinds::fromRaw(kind);
        try {
            TaviSemVer::validateTransition(TaviSemVer::parse(from), TaviSemVer::parse(to), bump);
            QCOMPARE(error, -1);
        } catch (const TaviSemVerError &thrown) {
            // from and to are the descriptions of the parsed versions, not the raw row text.
            QCOMPARE(int(thrown.kind()), error);
            QCOMPARE(thrown.from(), TaviSemVer::parse(from).description());
            QCOMPARE(thrown.to(), TaviSemVer::parse(to).description());
        }
    }

    void describesPolicyErrors()
    {
        QCOMPARE(TaviSemVerError::downgradeNotAllowed("1.2.3", "1.2.2").description(),
                 QStringLiteral("Version downgrade blocked: 1.2.3 -> 1.2.2."));
        QCOMPARE(TaviSemVerError::multiStepJumpBlocked("1.2.3", "1.2.5").description(),
                 QStringLiteral("Multi-step version jump blocked by Brimstead policy: 1.2.3 -> 1.2.5. "
                                "Only +1 increments are permitted."));
        QCOMPARE(TaviSemVerError::unexpectedBumpKind(TaviVersionBumpKind::minor, "1.2.3", "1.3.1").description(),
                 QStringLiteral("Transition 1.2.3 -> 1.3.1 does not match requested 'minor' bump."));
        // Errors of different kinds compare unequal even when from and to match.
        QVERIFY(!(TaviSemVerError::downgradeNotAllowed("1", "2") == TaviSemVerError::multiStepJumpBlocked("1", "2")));
    }

    void bumpsWithoutOverflow()
    {
        QCOMPARE(v("1.2.3").bumped(TaviVersionBumpKind::major), v("2.0.0"));
        // A minor bump resets patch, so a patch at the limit does not block it.
        QCOMPARE(TaviSemVer(1, 2, kMax).bumped(TaviVersionBumpKind::minor), TaviSemVer(1, 3, 0));
        const struct {
            TaviSemVer version;
            TaviVersionBumpKind kind;
        } atLimit[] = {
            {TaviSemVer(1, 2, kMax), TaviVersionBumpKind::patch},
            {TaviSemVer(1, kMax, 0), TaviVersionBumpKind::minor},
            {TaviSemVer(kMax, 0, 0), TaviVersionBumpKind::major},
        };
        // Each row sits at the limit of the very component its bump raises, and each must throw
        // componentOverflow.
        for (const auto &row : atLimit) {
            try {
                row.version.bumped(row.kind);
                QFAIL("bumped past the limit");
            } catch (const TaviSemVerError &error) {
                QCOMPARE(error.kind(), TaviSemVerError::Kind::componentOverflow);
            }
        }
        // A build bump changes nothing, so it passes even when every component is at the maximum.
        QCOMPARE(TaviSemVer(kMax, kMax, kMax).bumped(TaviVersionBumpKind::build), TaviSemVer(kMax, kMax, kMax));
    }

    void codesJsonAndKinds()
    {
        const QJsonObject json = v("1.4.2").toJson();
        // Keys are written as major, minor, patch, in that order.
        QCOMPARE(QJsonDocument(json).toJson(QJsonDocument::Compact), QByteArray(R"({"major":1,"minor":4,"patch":2})"));
        // Decoded components are taken as they stand; a bump clamps them.
        const std::optional<TaviSemVer> negative =
            TaviSemVer::fromJson(QJsonDocument::fromJson(R"({"major":-5,"minor":-3,"patch":-2})").object());
        QVERIFY(negative);
        QCOMPARE(negative->major, qint64(-5));
        QCOMPARE(negative->bumped(TaviVersionBumpKind::patch), TaviSemVer(0, 0, 0));
        // A missing component, or one given as a string, makes the whole object fail to decode.
        QCOMPARE(TaviSemVer::fromJson(QJsonDocument::fromJson(R"({"major":1,"minor":2})").object()), std::nullopt);
        QCOMPARE(TaviSemVer::fromJson(QJsonDocument::fromJson(R"({"major":1,"minor":2,"patch":"3"})").object()),
                 std::nullopt);

        QCOMPARE(TaviVersionBumpKinds::fromRaw("minor"), std::optional(TaviVersionBumpKind::minor));
        // Raw kind names are case-sensitive.
        QCOMPARE(TaviVersionBumpKinds::fromRaw("Minor"), std::nullopt);
        QStringList raws;
        for (TaviVersionBumpKind kind : TaviVersionBumpKinds::allCases())
            raws << TaviVersionBumpKinds::toRaw(kind);
        // allCases runs from the smallest step to the largest.
        QCOMPARE(raws, QStringList({"build", "patch", "minor", "major"}));
    }
};

QTEST_GUILESS_MAIN(TestTaviSemVer)
#include "tst_TaviSemVer.moc"
