/*
 * Checks the language picker model against stored preferences and against its own rows. Each test
 * starts with the stored language cleared and a system locale that matches no supported language,
 * so System resolves to English. The rows are a System row, a divider, and one row per language in
 * sorted order. Tests read them through data() roles, drive choices with chooseRow, and read
 * TaviUserDefaults directly to see what was stored. The label test lays text out with QTextLayout
 * to check bidirectional order, and the data-driven tests cover how stored values are parsed and
 * each code's chip and direction.
 */
#include "QuillonTestEnvironment.h"
#include "TaviKit/Localization/TaviLanguage.h"
#include "TaviKit/Design/Language/TaviLanguagePickerModel.h"
#include "TaviKit/Platform/TaviUserDefaults.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>

#include <algorithm>

class tst_TaviLanguagePicker : public QObject
{
    Q_OBJECT

    QuillonTestEnvironment m_env;

    // Reads the raw stored preference, which is "system" or a language code once a choice is made.
    static QString stored() { return TaviUserDefaults::value(TaviLanguage::defaultsKey).toString(); }

    // The row of a language in the model.
    static int rowOf(const TaviLanguagePickerModel &model, TaviLanguage language)
    {
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.languageAt(row) == language)
                return row;
        }
        return -1;
    }

    static bool checked(const TaviLanguagePickerModel &model, int row)
    {
        return model.data(model.index(row), TaviLanguagePickerModel::CheckedRole).toBool();
    }

private Q_SLOTS:
    void init()
    {
        // No supported system language: the system resolves to English.
        qputenv("LANGUAGE", "xx");
        // Every locale variable gets the unsupported value, so none of them falls through to a
        // real locale.
        for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"})
            qputenv(name, "xx_XX.UTF-8");
        // Clearing the key makes each test start as if nothing had ever been chosen.
        TaviUserDefaults::remove(TaviLanguage::defaultsKey);
    }

    void rowsAndLabels()
    {
        TaviLanguagePickerModel model;
        // Turkish as the interface language localises the System label and the title, while the
        // label's parenthesis still names English, the resolved system language.
        model.setLanguage(TaviLanguage::tr);
        // Two fixed rows, System and the divider, come before the languages.
        QCOMPARE(model.rowCount(), 2 + TaviLanguage::count);
        QCOMPARE(model.data(model.index(0), TaviLanguagePickerModel::LabelRole).toString(),
                 QStringLiteral("Sistem Dili (English)"));
        QCOMPARE(model.data(model.index(1), TaviLanguagePickerModel::KindRole).toInt(), int(TaviLanguagePickerModel::Divider));
        const QList<TaviLanguage> sorted = TaviLanguage::sortedCases();
        for (int i = 0; i < sorted.size(); ++i) {
            QCOMPARE(model.languageAt(2 + i), std::optional<TaviLanguage>(sorted.at(i)));
            QCOMPARE(model.data(model.index(2 + i), TaviLanguagePickerModel::LabelRole).toString(),
                     TaviLanguagePickerModel::rowLabel(sorted.at(i)));
        }
        QCOMPARE(model.title(), QStringLiteral("Dil"));
        model.setTitle(QStringLiteral("Interface"));
        QCOMPARE(model.title(), QStringLiteral("Interface"));
    }

    // Laid out as a QML Text lays out a label (its direction from its first strong letter), every
    // row reads native name first, English name after, also when the native name is written right
    // to left; the isolating marks change nothing that shows.
    void rowLabelsKeepTheirOrder()
    {
        TaviLanguagePickerModel model;
        int rightToLeft = 0;
        for (int row = TaviLanguagePickerModel::firstLanguageRow; row < model.rowCount(); ++row) {
            const TaviLanguage language = *model.languageAt(row);
            const QString label = model.data(model.index(row), TaviLanguagePickerModel::LabelRole).toString();
            // Stripping U+2068 and U+2069, the isolate marks, must leave exactly the display name.
            QCOMPARE(QString(label).remove(QChar(0x2068)).remove(QChar(0x2069)), language.displayName());
            const QString native = language.nativeName();
            const QString english = language.englishName();
            // Rows whose native and English names match case-insensitively have nothing to order
            // and are skipped.
            if (native.compare(english, Qt::CaseInsensitive) == 0)
                continue;
            rightToLeft += native.isRightToLeft() ? 1 : 0;
            QTextLayout layout(label);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            // A very wide line keeps the label on one line, so x positions can be compared across
            // it.
            line.setLineWidth(100000);
            layout.endLayout();
            const int nativeAt = int(label.indexOf(native));
            qreal nativeRight = 0;
            // Cursor x is not monotonic inside right-to-left text, so the native span's right edge
            // is the maximum over every cursor position in it, both ends included.
            for (int i = nativeAt; i <= nativeAt + native.size(); ++i)
                nativeRight = std::max(nativeRight, line.cursorToX(i));
            // The English name must start to the right of every part of the native name.
            QVERIFY2(line.cursorToX(int(label.lastIndexOf(english))) > nativeRight, qPrintable(language.rawValue()));
        }
        // At least three right-to-left native names must actually have been checked, so the
        // bidirectional path is exercised.
        QVERIFY(rightToLeft >= 3);
    }

    void followsSystemFromStoredPreference_data()
    {
        QTest::addColumn<QString>("storedValue");
        QTest::addColumn<bool>("following");
        QTest::newRow("missing") << QString() << true;
        // Surrounding spaces and capitals still count as System.
        QTest::newRow("spaced and cased") << " System " << true;
        QTest::newRow("explicit") << "de" << false;
    }

    void followsSystemFromStoredPreference()
    {
        QFETCH(QString, storedValue);
        QFETCH(bool, following);
        // A null string leaves the key absent.
        if (!storedValue.isNull())
            TaviUserDefaults::setValue(TaviLanguage::defaultsKey, storedValue);
        TaviLanguagePickerModel model;
        QCOMPARE(model.isFollowingSystem(), following);
        // Following System must agree across the flag, the checked role and currentIndex.
        QCOMPARE(checked(model, TaviLanguagePickerModel::systemRow), following);
        QCOMPARE(model.currentIndex() == TaviLanguagePickerModel::systemRow, following);
    }

    // The owner sets every reported language as current, as the Studio does:
    // choosing System must still leave "system" stored.
    void systemChoiceKeepsSystemStored()
    {
        TaviUserDefaults::setValue(TaviLanguage::defaultsKey, QStringLiteral("tr"));
        TaviLanguagePickerModel model;
        QList<TaviLanguage> received;
        // The callback sets the language back into the model, as an owner would; the test shows
        // this does not turn System into an explicit choice.
        model.setOnSelect([&](TaviLanguage language) {
            received << language;
            TaviLanguage::setCurrent(language);
            model.setLanguage(language);
        });
        QSignalSpy selected(&model, &TaviLanguagePickerModel::languageSelected);

        // Choosing System reports the resolved language, English here, while the string stored is
        // "system".
        model.chooseRow(TaviLanguagePickerModel::systemRow);
        QCOMPARE(stored(), QStringLiteral("system"));
        QCOMPARE(received, QList<TaviLanguage>{TaviLanguage::en});
        QCOMPARE(selected.takeFirst().at(0).toString(), QStringLiteral("en"));
        QVERIFY(model.isFollowingSystem());

        // An explicit choice afterwards is stored again.
        model.chooseRow(rowOf(model, TaviLanguage::tr));
        QCOMPARE(stored(), QStringLiteral("tr"));
        QCOMPARE(received.last(), TaviLanguage(TaviLanguage::tr));
        QVERIFY(!model.isFollowingSystem());
        QVERIFY(!checked(model, TaviLanguagePickerModel::systemRow));
        QVERIFY(checked(model, rowOf(model, TaviLanguage::tr)));
        QCOMPARE(model.currentIndex(), rowOf(model, TaviLanguage::tr));
        QCOMPARE(TaviLanguage::current(), TaviLanguage(TaviLanguage::tr));
    }

    void dividerIsNoChoice()
    {
        TaviLanguagePickerModel model;
        QSignalSpy selected(&model, &TaviLanguagePickerModel::languageSelected);
        // Row 1 is the divider and rowCount() is one past the last row; neither emits a signal nor
        // stores anything.
        model.chooseRow(1);
        model.chooseRow(model.rowCount());
        QCOMPARE(selected.count(), 0);
        QVERIFY(stored().isEmpty());
    }

    void syncPicksUpChangesMadeElsewhere()
    {
        TaviLanguagePickerModel model;
        QVERIFY(model.isFollowingSystem());
        TaviUserDefaults::setValue(TaviLanguage::defaultsKey, QStringLiteral("fr"));
        QSignalSpy changed(&model, &TaviLanguagePickerModel::followingSystemChanged);
        // The first sync sees "fr" and flips the flag; the second finds nothing new, so
        // followingSystemChanged fires only once.
        model.syncFromDefaults();
        QVERIFY(!model.isFollowingSystem());
        model.syncFromDefaults();
        QCOMPARE(changed.count(), 1);
    }

    void chipAndDirection_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<bool>("rtl");
        QTest::newRow("en") << "en" << "EN" << false;
        QTest::newRow("tr") << "tr" << "TR" << false;
        // Chips drop the region for pt-BR and zh-Hans but keep a distinguishing suffix for pt-PT
        // and zh-Hant.
        QTest::newRow("pt-BR") << "pt-BR" << "PT" << false;
        QTest::newRow("pt-PT") << "pt-PT" << "PT-PT" << false;
        QTest::newRow("zh-Hans") << "zh-Hans" << "ZH" << false;
        QTest::newRow("zh-Hant") << "zh-Hant" << "ZH-TW" << false;
        QTest::newRow("ar") << "ar" << "AR" << true;
        QTest::newRow("fa") << "fa" << "FA" << true;
        QTest::newRow("he") << "he" << "HE" << true;
    }

    void chipAndDirection()
    {
        QFETCH(QString, code);
        QFETCH(QString, chip);
        QFETCH(bool, rtl);
        TaviLanguagePickerModel model;
        model.setLanguageCode(code);
        QCOMPARE(model.chipCode(), chip);
        QCOMPARE(model.isRightToLeft(), rtl);
        // localeName returns the code exactly as it was given.
        QCOMPARE(model.localeName(), code);
    }
};

QTEST_MAIN(tst_TaviLanguagePicker)
#include "tst_TaviLanguagePicker.moc"
