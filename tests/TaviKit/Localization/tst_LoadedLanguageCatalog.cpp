/*
 * Tests placeholder templates and the catalog built on them. compile splits an English source at
 * {0}, {1}, ... into literal pieces and rejects sources without a placeholder or with too little
 * literal text. apply matches English text against those pieces and fills the target with the
 * captures. LoadedLanguageCatalog looks a string up by key, then by whole English text, then
 * through compiled templates filed in buckets by the first or last characters of their outer
 * literals.
 */
#include "TaviKit/Localization/CompiledTemplate.h"
#include "TaviKit/Localization/LoadedLanguageCatalog.h"

#include <QTest>

class TestLoadedLanguageCatalog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void compilesSources_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("compiles");
        QTest::addColumn<QStringList>("literals");
        QTest::addColumn<int>("weight");
        // The weight is the number of characters in all literals: " circuits built" has 15, and
        // "Page " plus " of " give 5 + 4 = 9.
        QTest::newRow("one placeholder") << "{0} circuits built" << true << QStringList{"", " circuits built"} << 15;
        QTest::newRow("two placeholders") << "Page {0} of {1}" << true << QStringList{"Page ", " of ", ""} << 9;
        // The failing rows show the limits: without a {0} there is no placeholder, and a weight
        // below 2 is refused, as "a{0}" (1) against "ab{0}" (2).
        QTest::newRow("numbering from 1") << "{1} items" << false << QStringList{} << 0;
        QTest::newRow("placeholder alone") << "{0}" << false << QStringList{} << 0;
        QTest::newRow("one character") << "a{0}" << false << QStringList{} << 0;
        QTest::newRow("two characters") << "ab{0}" << true << QStringList{"ab", ""} << 2;
        // Placeholders are taken only in order from {0}; the first out-of-sequence one stays
        // literal, so {2} here is text and the weight of " of {2}" is 7.
        QTest::newRow("gap in numbering") << "{0} of {2}" << true << QStringList{"", " of {2}"} << 7;
        QTest::newRow("second {0} is literal") << "{0} and {0}" << true << QStringList{"", " and {0}"} << 8;
        // {1} is not the next expected number, so it is text; the later {0} is the placeholder,
        // and the weight is that of "{1} then " (9).
        QTest::newRow("out of order") << "{1} then {0}" << true << QStringList{"{1} then ", ""} << 9;
        // One character of four code units still weighs one.
        QTest::newRow("emoji weighs one") << "\U0001F44D\U0001F3FD{0}" << false << QStringList{} << 0;
        // The space and the two-code-point emoji count one each, reaching the minimum weight of 2.
        QTest::newRow("emoji and a space") << "{0} \U0001F44D\U0001F3FD" << true
                                           << QStringList{"", " \U0001F44D\U0001F3FD"} << 2;
    }

    void compilesSources()
    {
        QFETCH(QString, source);
        QFETCH(bool, compiles);
        QFETCH(QStringList, literals);
        QFETCH(int, weight);
        const std::optional<CompiledTemplate> compiled = CompiledTemplate::compile(source, QStringLiteral("x"));
        QCOMPARE(compiled.has_value(), compiles);
        if (!compiled)
            return;
        QCOMPARE(compiled->sourceLiterals(), literals);
        // The literals surround the placeholders, so there is one more literal than there are
        // placeholders.
        QCOMPARE(compiled->placeholderCount(), literals.size() - 1);
        QCOMPARE(compiled->literalWeight(), weight);
    }

    void appliesTemplates_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // null: no match
        QTest::newRow("prefix capture") << "{0} circuits built" << "{0} Schaltkreise aufgebaut"
                                        << "3 circuits built" << "3 Schaltkreise aufgebaut";
        QTest::newRow("two captures") << "Page {0} of {1}" << "Seite {0} von {1}" << "Page 2 of 10" << "Seite 2 von 10";
        // A capture must not be empty: the text matches the prefix but leaves nothing for {0}.
        QTest::newRow("empty capture") << "Connected to {0}" << "Verbunden mit {0}" << "Connected to " << QString();
        QTest::newRow("shorter than literals") << "Connected to {0}" << "x {0}" << "Connected" << QString();
        QTest::newRow("wrong prefix") << "Page {0} of {1}" << "x" << "Side 2 of 10" << QString();
        QTest::newRow("wrong suffix") << "{0} circuits built" << "x" << "3 circuits failed" << QString();
        // The prefix "ab" and the suffix "ba" need four characters plus a non-empty capture, and
        // "aba" has three, so they may not overlap.
        QTest::newRow("ends overlap") << "ab{0}ba" << "x{0}" << "aba" << QString();
        // Two adjacent placeholders leave no literal between the captures, and such a template
        // matches nothing here even though "12" could be split.
        QTest::newRow("adjacent placeholders") << "Sum: {0}{1} total" << "{0}{1}" << "Sum: 12 total" << QString();
        QTest::newRow("empty middle capture") << "{0}, {1}!" << "{1} {0}" << ", b!" << QString();
        QTest::newRow("empty last capture") << "{0} to {1}" << "{1} {0}" << "a to " << QString();
        // The middle literal is matched at its first occurrence, so {0} is the shortest piece "a"
        // and {1} takes the rest, "b x c".
        QTest::newRow("shortest first piece") << "{0} x {1}" << "[{0}|{1}]" << "a x b x c" << "[a|b x c]";
        QTest::newRow("reordered target") << "Exported {0} to {1}" << "{1}: {0} exportiert"
                                          << "Exported log to disk" << "disk: log exportiert";
        QTest::newRow("placeholder twice") << "Hello {0}" << "{0}, {0}!" << "Hello Ada" << "Ada, Ada!";
        QTest::newRow("placeholder unused") << "Hello {0}" << "Hallo!" << "Hello Ada" << "Hallo!";
        // Captures are inserted in one pass: a captured "{1}" is copied as text and not expanded
        // again.
        QTest::newRow("capture holding a placeholder") << "{0} to {1}" << "{0} → {1}" << "{1} to B" << "{1} → B";
        QTest::newRow("capture holding an earlier placeholder") << "{0} to {1}" << "{1} ← {0}" << "A to {0}"
                                                                << "{0} ← A";
        QTest::newRow("capture holding its own placeholder") << "Hello {0}" << "{0}, {0}!" << "Hello {0}"
                                                             << "{0}, {0}!";
        // Only the placeholders the source defines are replaced; {1} and the lone brace are left
        // as they are.
        QTest::newRow("unknown placeholder stays") << "Hello {0}" << "{1} {0} {" << "Hello Ada" << "{1} Ada {";
        // b with a combining acute is one character, so the prefix "ab" would end inside it and
        // the text does not match.
        QTest::newRow("combining mark stays with its letter") << "ab{0}" << "x{0}" << "ab\u0301cd" << QString();
        QTest::newRow("middle literal inside a character") << "{0}ee{1}" << "{0}|{1}" << "xee\u0301yeez" << "xee\u0301y|z";
        QTest::newRow("non-Latin text") << "Resistance: {0} Ω" << "Widerstand: {0} Ω" << "Resistance: 47 Ω"
                                        << "Widerstand: 47 Ω";
    }

    void appliesTemplates()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const std::optional<CompiledTemplate> compiled = CompiledTemplate::compile(source, target);
        QVERIFY(compiled);
        const std::optional<QString> applied = compiled->apply(text);
        QCOMPARE(applied.has_value(), !expected.isNull());
        if (applied)
            QCOMPARE(*applied, expected);
    }

    void looksUpInPrecedence_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("expected"); // null: no translation
        QTest::newRow("key wins") << "menu.quit" << "Quit" << "Beenden (key)";
        QTest::newRow("no key: English text") << "" << "Quit" << "Beenden";
        QTest::newRow("unknown key: English text") << "menu.other" << "Quit" << "Beenden";
        QTest::newRow("empty value is ignored") << "" << "Empty 5" << "Leer 5 (template)";
        QTest::newRow("whole text beats template") << "" << "Deleted 3 items" << "Drei gelöscht";
        // Both Deleted templates sit in the "Del" bucket, the heavier first; "Deleted {0} items"
        // cannot match because the text does not end in " items".
        QTest::newRow("heavier template first") << "" << "Deleted 4 items now" << "4 jetzt gelöscht";
        // "Ab 7" is tried with its first three characters "Ab " before the two-character bucket;
        // "A{0}" never answers because its weight of 1 keeps it from compiling.
        QTest::newRow("three-character bucket before two") << "" << "Ab 7" << "three: 7";
        QTest::newRow("two-character bucket") << "" << "Ax7" << "two: 7";
        QTest::newRow("prefix before suffix") << "" << "Deleted 9 files" << "9 Dateien gelöscht";
        // A template with an empty first literal is filed by the last three characters of its
        // final literal, here "its" from " circuits".
        QTest::newRow("suffix filed") << "" << "5 circuits" << "5 Kreise";
        QTest::newRow("suffix two-character bucket") << "" << "9 ok" << "9 gut";
        // "{0} middle {1}" has empty first and last literals, so it is filed in no bucket and is
        // never found.
        QTest::newRow("dropped template") << "" << "x middle y" << QString();
        QTest::newRow("too short for templates") << "" << "Ab" << QString();
        QTest::newRow("nothing fits") << "" << "Something else" << QString();
    }

    void looksUpInPrecedence()
    {
        QFETCH(QString, key);
        QFETCH(QString, en);
        QFETCH(QString, expected);
        const QHash<QString, QString> strings{
            {"menu.quit", "Beenden (key)"},
            {"Quit", "Beenden"},
            {"Empty 5", ""},
            {"Deleted 3 items", "Drei gelöscht"},
        };
        const QMap<QString, QString> templates{
            {"Empty {0}", "Leer {0} (template)"},
            {"Deleted {0} items", "{0} Elemente gelöscht"},
            {"Deleted {0} items now", "{0} jetzt gelöscht"},
            {"Deleted {0} files", "{0} Dateien gelöscht"},
            {"Ab {0}", "three: {0}"},
            {"A{0}", "never: {0}"},
            {"Ax{0}", "two: {0}"},
            {"{0} circuits", "{0} Kreise"},
            {"{0} ok", "{0} gut"},
            {"{0} middle {1}", "dropped"},
            {"{0}!", "too light"},
            {"Skipped {0}", ""},
        };
        const LoadedLanguageCatalog catalog(strings, templates);
        // Lookup tries the key, then the whole English text in strings, then templates; an empty
        // translated value counts as missing, and the search goes on.
        const std::optional<QString> found = catalog.lookup(key, en);
        QCOMPARE(found.has_value(), !expected.isNull());
        if (found)
            QCOMPARE(*found, expected);
    }

    void filesTemplatesByTheirLiterals()
    {
        // Seven templates yield four buckets: Del (two), Ax, its and " ok". "{0} middle {1}" has
        // no outer literal and "Skipped {0}" has an empty target, so neither is filed.
        const LoadedLanguageCatalog catalog({}, {
            {"Deleted {0} items", "a"},
            {"Deleted {0} items now", "b"},
            {"Ax{0}", "c"},
            {"{0} circuits", "d"},
            {"{0} ok", "e"},
            {"{0} middle {1}", "f"},
            {"Skipped {0}", ""},
        });
        QCOMPARE(catalog.byPrefix().value("Del").size(), 2);
        // Within a bucket the heavier template comes first: "Deleted {0} items now" weighs 8 + 10
        // = 18, against 8 + 6 = 14.
        QCOMPARE(catalog.byPrefix().value("Del").first().targetTemplate(), QStringLiteral("b"));
        QCOMPARE(catalog.byPrefix().value("Ax").size(), 1);
        QCOMPARE(catalog.bySuffix().value("its").size(), 1);
        QCOMPARE(catalog.bySuffix().value(" ok").size(), 1);
        QCOMPARE(catalog.byPrefix().size() + catalog.bySuffix().size(), 4);
        // empty() holds nothing, so its lookup gives no value even for the English text "Quit".
        QVERIFY(LoadedLanguageCatalog::empty().isEmpty());
        QVERIFY(!LoadedLanguageCatalog::empty().lookup("k", "Quit"));
    }
};

QTEST_GUILESS_MAIN(TestLoadedLanguageCatalog)
#include "tst_LoadedLanguageCatalog.moc"
