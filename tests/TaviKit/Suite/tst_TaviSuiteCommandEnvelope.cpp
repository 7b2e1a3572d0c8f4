/*
 * Tests the suite's command catalogue, command envelopes, the command-line bridge and command
 * results. kindsAndStyles checks the ordered list from allCases(): its size, two fixed positions,
 * each raw value's round trip and shape, and how many kinds have each execution style. groups runs
 * once per table row and scans that list for the row's target app, tallying styles and the kinds
 * that TaviSuiteCLIBridge::invocation maps. The envelope tests encode with toJson() and decode
 * with fromJson(), then feed hand-written JSON that must or must not decode. resultEquality checks
 * that the transport takes part in result equality.
 */
#include "TaviKit/Utilities/TaviJsonObjectReader.h"
#include "TaviKit/Suite/TaviSuiteCLIBridge.h"
#include "TaviKit/Suite/TaviSuiteCommandEnvelope.h"
#include "TaviKit/Suite/TaviSuiteCommandResult.h"

#include <QTest>

using Style = TaviSuiteCommandExecutionStyle;

// JSON text written with single quotes, to keep the tables readable.
static QByteArray j(const char *text)
{
    // Every single quote becomes a double quote, so no string value written through this helper
    // can hold a literal apostrophe; for example, j("{'a':1}") gives {"a":1}.
    return QByteArray(text).replace('\'', '"');
}

class TestTaviSuiteCommandEnvelope : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void kindsAndStyles()
    {
        const QList<TaviSuiteCommandKind> all = TaviSuiteCommandKind::allCases();
        // The three style totals checked below (75 + 14 + 50) add up to exactly this count of 139.
        QCOMPARE(all.size(), 139);
        // Positions in allCases() are asserted, so inserting a kind ahead of index 21 breaks these
        // two checks.
        QCOMPARE(all.at(21), TaviSuiteCommandKind(TaviSuiteCommandKind::torNewIdentity));
        QCOMPARE(all.at(22), TaviSuiteCommandKind(TaviSuiteCommandKind::torToggleConnection));
        QCOMPARE(all.at(21).rawValue(), QStringLiteral("torNewIdentity"));
        QVERIFY(all.at(21).isHeadlessFeature() && all.at(22).isHeadlessFeature());
        QHash<Style, int> styles;
        for (const TaviSuiteCommandKind kind : all) {
            ++styles[kind.executionStyle()];
            // fromRaw must hand back the same kind for every raw value, which also means no two
            // kinds can share a raw value.
            QCOMPARE(TaviSuiteCommandKind::fromRaw(kind.rawValue()), std::optional(kind));
            // A lower-case short word, then an upper-camel-case verb phrase.
            const QString raw = kind.rawValue();
            // The first character must be lower case and some later character upper case:
            // "torNewIdentity" passes, while "tor" or "TorNewIdentity" fail.
            QVERIFY2(raw.at(0).isLower() && std::any_of(raw.begin(), raw.end(), [](QChar c) { return c.isUpper(); }),
                     qPrintable(raw));
        }
        QCOMPARE(styles.value(Style::headlessFeature), 75);
        QCOMPARE(styles.value(Style::overlayOrMiniUI), 14);
        QCOMPARE(styles.value(Style::openUI), 50);
        // Raw-value lookup is case-sensitive: both the upper-camel and the all-lower spellings are
        // rejected.
        QVERIFY(!TaviSuiteCommandKind::fromRaw("TorNewIdentity"));
        QVERIFY(!TaviSuiteCommandKind::fromRaw("tornewidentity"));
        // The execution-style parser is case-sensitive in the same way.
        QCOMPARE(taviSuiteCommandExecutionStyleFromRaw("openUI"), std::optional(Style::openUI));
        QVERIFY(!taviSuiteCommandExecutionStyleFromRaw("OpenUI"));
    }

    // Each group: target row, then the number of kinds, their styles, and how
    // many have a command-line form.
    void groups_data()
    {
        QTest::addColumn<int>("app");
        // Slots 1 to 3 are filled as 1 + int(executionStyle()) in groups(), so this column order
        // must follow the numeric order of the style enum.
        QTest::addColumn<QList<int>>("counts"); // cases, headless, overlay, open, command line
        const auto row = [](const char *name, TaviSuiteApp::Value app, QList<int> counts) {
            QTest::newRow(name) << int(app) << counts;
        };
        // Across all rows the case column sums to 139 and the headless column to 75, matching
        // kindsAndStyles, so the rows together cover every kind.
        row("memory offload", TaviSuiteApp::pellucid, {7, 4, 1, 2, 4});
        row("process killer", TaviSuiteApp::straken, {8, 2, 2, 4, 2});
        row("pulse monitor", TaviSuiteApp::verrine, {4, 0, 1, 3, 0});
        row("power tool", TaviSuiteApp::ambrel, {1, 1, 0, 0, 1});
        row("dictation", TaviSuiteApp::murmeran, {1, 0, 1, 0, 0});
        row("this product", TaviSuiteApp::quillon, {2, 2, 0, 0, 1});
        row("traffic capture", TaviSuiteApp::snarewick, {1, 1, 0, 0, 0});
        row("notch", TaviSuiteApp::lintelby, {1, 0, 1, 0, 0});
        row("API client", TaviSuiteApp::felspar, {1, 0, 0, 1, 0});
        row("media player", TaviSuiteApp::marrowell, {1, 0, 0, 1, 0});
        row("file transfer", TaviSuiteApp::ferrowby, {1, 0, 0, 1, 0});
        row("DNS shield", TaviSuiteApp::dunmantle, {2, 2, 0, 0, 2});
        row("workflow runner", TaviSuiteApp::workenby, {1, 1, 0, 0, 1});
        row("file search", TaviSuiteApp::seekhallow, {1, 1, 0, 0, 1});
        row("read later", TaviSuiteApp::readmoor, {1, 1, 0, 0, 1});
        row("audio editor", TaviSuiteApp::audrith, {1, 0, 0, 1, 0});
        row("whiteboard", TaviSuiteApp::chalkmere, {1, 0, 0, 1, 0});
        row("design tool", TaviSuiteApp::drafwell, {1, 0, 1, 0, 0});
        row("music player", TaviSuiteApp::ondrel, {4, 4, 0, 0, 0});
        row("device link", TaviSuiteApp::linkhaven, {1, 0, 0, 1, 0});
        row("audio mixer", TaviSuiteApp::cassivel, {3, 3, 0, 0, 0});
        row("AI app", TaviSuiteApp::carrowen, {3, 2, 1, 0, 2});
        row("mail", TaviSuiteApp::mailroth, {3, 1, 0, 2, 0});
        row("database", TaviSuiteApp::datheran, {3, 1, 0, 2, 1});
        row("web server", TaviSuiteApp::hostwick, {5, 4, 0, 1, 2});
        row("password vault", TaviSuiteApp::vaultrin, {5, 3, 0, 2, 0});
        row("containers", TaviSuiteApp::kegmoor, {5, 4, 0, 1, 4});
        row("Git", TaviSuiteApp::branchel, {4, 2, 0, 2, 2});
        row("disk utility", TaviSuiteApp::diskarran, {5, 2, 0, 3, 2});
        row("spreadsheet", TaviSuiteApp::cellwyn, {3, 1, 0, 2, 1});
        row("firewall", TaviSuiteApp::wardholt, {6, 4, 0, 2, 4});
        row("virtual machines", TaviSuiteApp::virelle, {5, 4, 0, 1, 4});
        row("photo editor", TaviSuiteApp::pixamber, {4, 2, 0, 2, 2});
        row("phone manager", TaviSuiteApp::handrel, {4, 3, 0, 1, 3});
        row("data recovery", TaviSuiteApp::retriven, {4, 1, 0, 3, 1});
        row("VPN", TaviSuiteApp::veilmark, {7, 7, 0, 0, 3});
        row("file manager", TaviSuiteApp::foldwright, {6, 0, 1, 5, 0});
        row("backup", TaviSuiteApp::archevel, {5, 2, 0, 3, 2});
        row("focus timer", TaviSuiteApp::harrowin, {11, 8, 3, 0, 2});
        row("task manager", TaviSuiteApp::gallivor, {7, 2, 2, 3, 2});
    }
    void groups()
    {
        QFETCH(int, app);
        QFETCH(QList<int>, counts);
        QList<int> seen{0, 0, 0, 0, 0};
        int firstIndex = -1, lastIndex = -1;
        const QList<TaviSuiteCommandKind> all = TaviSuiteCommandKind::allCases();
        for (int i = 0; i < all.size(); ++i) {
            const TaviSuiteCommandKind kind = all.at(i);
            // The enum value of each kind's group app is compared as an int against the row's app.
            if (kind.groupApp().value() != app)
                continue;
            // The first and last matching indexes are kept so the span can be compared with the
            // count after the loop.
            if (firstIndex < 0)
                firstIndex = i;
            lastIndex = i;
            ++seen[0];
            ++seen[1 + int(kind.executionStyle())];
            // With every value given, a kind that has a command-line form maps.
            const TaviSuiteCommandEnvelope e{QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                             TaviSuiteApp::quillon, kind.groupApp(), kind, 4242,
                                             QStringLiteral("name"), QStringLiteral("value")};
            // Because every field is filled, including pid 4242 and a payload, a missing argument
            // cannot be the reason a kind fails to map.
            if (const auto call = TaviSuiteCLIBridge::invocation(e)) {
                ++seen[4];
                // The call goes to the kind's own group app and not to the envelope's source app,
                // quillon.
                QCOMPARE(call->targetApp, kind.groupApp());
            }
        }
        QCOMPARE(seen, counts);
        // If a kind from another app sat inside the group, the span would exceed the count; for
        // example, seven pellucid kinds at indexes 0 to 6 give 6 - 0 + 1 = 7.
        QCOMPARE(lastIndex - firstIndex + 1, counts.at(0)); // one contiguous group
    }

    void envelopeWithoutOptionalsHasFiveKeys()
    {
        const QUuid id = QUuid::createUuid();
        // A whole-second UTC instant, so the timestamp text asserted below has no fractional part.
        const QDateTime at = QDateTime::fromSecsSinceEpoch(1777627800, Qt::UTC);
        const TaviSuiteCommandEnvelope e{id, at, TaviSuiteApp::gallivor, TaviSuiteApp::quillon,
                                         TaviSuiteCommandKind::torToggleConnection, {}, {}, {}};
        const QByteArray json = *e.toJson();
        const auto object = TaviJsonObjectReader::parseObject(json);
        QCOMPARE(object->keys(), QStringList({"id", "kind", "sourceApp", "targetApp", "timestamp"}));
        // The id is written without braces and in upper case.
        QCOMPARE(object->value("id").toString(), id.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(object->value("timestamp").toString(), QStringLiteral("2026-05-01T09:30:00Z"));
        // Decoding gives back an equal envelope, so absent keys come back as empty optionals.
        QCOMPARE(TaviSuiteCommandEnvelope::fromJson(json), std::optional(e));

        const TaviSuiteCommandEnvelope full{id, at, TaviSuiteApp::gallivor, TaviSuiteApp::quillon,
                                            TaviSuiteCommandKind::torNewIdentity, 77, "tor", "{\"a\":1}"};
        QCOMPARE(TaviSuiteCommandEnvelope::fromJson(*full.toJson()), std::optional(full));
    }

    void envelopeDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        const QByteArray base = "'id':'6F9619FF-8B86-D011-B42D-00CF4FC964FF','timestamp':'2026-05-01T09:30:00Z',"
                                "'sourceApp':'Gallivor','targetApp':'Quillon'";
        // Each row's extra text starts with a comma, because it is appended after the shared
        // fields inside the braces.
        const auto obj = [&](const QByteArray &rest) { return j(("{" + base + rest + "}").constData()); };
        QTest::newRow("plain") << obj(",'kind':'torNewIdentity'") << true;
        // Unknown keys and explicit nulls for the optional fields are tolerated.
        QTest::newRow("unknown keys") << obj(",'kind':'torNewIdentity','future':{'x':1}") << true;
        QTest::newRow("null optionals") << obj(",'kind':'torNewIdentity','targetPID':null,'payload':null") << true;
        // A kind this build does not know makes the whole envelope fail to decode.
        QTest::newRow("newer kind") << obj(",'kind':'torRebuildCircuits'") << false;
        QTest::newRow("kind letter case") << obj(",'kind':'TorNewIdentity'") << false;
        // 2147483648 is one more than the largest qint32, so the pid must fit in a signed 32-bit
        // value and be a JSON number.
        QTest::newRow("pid beyond 32 bits") << obj(",'kind':'torNewIdentity','targetPID':2147483648") << false;
        QTest::newRow("pid as text") << obj(",'kind':'torNewIdentity','targetPID':'12'") << false;
        // Fractional seconds are refused even though the instant itself is valid.
        QTest::newRow("fractional seconds")
            << j("{'id':'6F9619FF-8B86-D011-B42D-00CF4FC964FF','timestamp':'2026-05-01T09:30:00.120Z',"
                 "'sourceApp':'Gallivor','targetApp':'Quillon','kind':'torNewIdentity'}")
            << false;
        // A lower-case id is accepted, but a braced one is refused, and app names are
        // case-sensitive.
        QTest::newRow("lower-case id")
            << j("{'id':'6f9619ff-8b86-d011-b42d-00cf4fc964ff','timestamp':'2026-05-01T09:30:00Z',"
                 "'sourceApp':'Gallivor','targetApp':'Quillon','kind':'torNewIdentity'}")
            << true;
        QTest::newRow("braced id")
            << j("{'id':'{6f9619ff-8b86-d011-b42d-00cf4fc964ff}','timestamp':'2026-05-01T09:30:00Z',"
                 "'sourceApp':'Gallivor','targetApp':'Quillon','kind':'torNewIdentity'}")
            << false;
        QTest::newRow("row letter case")
            << j("{'id':'6F9619FF-8B86-D011-B42D-00CF4FC964FF','timestamp':'2026-05-01T09:30:00Z',"
                 "'sourceApp':'gallivor','targetApp':'Quillon','kind':'torNewIdentity'}")
            << false;
        QTest::newRow("not an object") << j("['torNewIdentity']") << false;
    }
    void envelopeDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        // Only whether decoding succeeds is checked here, not the decoded values.
        QCOMPARE(TaviSuiteCommandEnvelope::fromJson(json).has_value(), decodes);
    }

    void resultEquality()
    {
        // a and b differ only in the command-line transport's name, so the inequality shows that
        // the name takes part in comparison.
        TaviSuiteCommandResult a{true, 0, "", "", TaviSuiteCommandTransport::cli("quillon-cli"), "ok"};
        TaviSuiteCommandResult b = a;
        b.transport = TaviSuiteCommandTransport::cli("quillon");
        QVERIFY(a != b);
        // Once both use the same transport they compare equal, so no other field differs between
        // them.
        a.transport = b.transport = TaviSuiteCommandTransport::liveDaemonSilentIPC();
        QVERIFY(a == b);
    }
};

QTEST_GUILESS_MAIN(TestTaviSuiteCommandEnvelope)
#include "tst_TaviSuiteCommandEnvelope.moc"
