/*
 * Throws process, language-pack and version errors while Turkish is current, and checks their
 * English and Turkish texts through the common TaviError base. Then checks that a process error's
 * kind and payload survive a copy and decide equality.
 */
#include "QuillonTestEnvironment.h"
#include "TaviKit/Localization/TaviError.h"
#include "TaviKit/Localization/TaviLanguage.h"
#include "TaviKit/Localization/TaviLocalizationError.h"
#include "TaviKit/Utilities/TaviProcessError.h"
#include "TaviKit/Utilities/TaviSemVerError.h"

#include <QTest>

#include <functional>

// Lets each row carry the lambda that throws its error.
Q_DECLARE_METATYPE(std::function<void()>)

// The common error base: what() is English, fixed when the error is made;
// the description follows the language it is asked in.
class TestTaviError : public QObject
{
    Q_OBJECT

    QuillonTestEnvironment m_environment;

private Q_SLOTS:
    // Resets the language after every test so the Turkish set by one row does not leak into the
    // next.
    void cleanup() { TaviLanguage::setCurrent(TaviLanguage::en); }

    void whatIsEnglishAndFixed_data()
    {
        QTest::addColumn<std::function<void()>>("raise");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("turkish");
        QTest::newRow("process") << std::function<void()>([] { throw TaviProcessError::cancelled(); })
                                 << "Operation cancelled." << "İşlem iptal edildi.";
        // The language-pack error keeps its path and detail verbatim in both languages; only the
        // surrounding words are translated.
        QTest::newRow("language pack")
            << std::function<void()>([] {
                   throw TaviLocalizationError(TaviLocalizationError::Kind::readFailed, "/packs/tr.json", "gone");
               })
            << "Could not read the language pack /packs/tr.json: gone" << "Dil paketi okunamadı /packs/tr.json: gone";
        // English only: the same text in every language.
        QTest::newRow("version") << std::function<void()>([] { throw TaviSemVerError::invalidFormat("x"); })
                                 << "Invalid SemVer 2.0.0 string: 'x' (expected MAJOR.MINOR.PATCH)."
                                 << "Invalid SemVer 2.0.0 string: 'x' (expected MAJOR.MINOR.PATCH).";
    }

    void whatIsEnglishAndFixed()
    {
        QFETCH(std::function<void()>, raise);
        QFETCH(QString, english);
        QFETCH(QString, turkish);

        // Made and caught while the interface speaks Turkish.
        TaviLanguage::setCurrent(TaviLanguage::tr);
        try {
            // Each row's lambda must throw; if it does not, control reaches QFAIL.
            raise();
            QFAIL("nothing thrown");
        } catch (const TaviError &error) {
            const char *what = error.what();
            QCOMPARE(QString::fromUtf8(what), english);
            // Calling what() again gives the same text.
            QCOMPARE(error.what(), what);
            QCOMPARE(error.description(), turkish);
            QCOMPARE(error.description(TaviLanguage::en), english);
            QCOMPARE(error.description(TaviLanguage::tr), turkish);

            // Switching to English changes neither what() nor an explicit Turkish description;
            // only the default description follows.
            TaviLanguage::setCurrent(TaviLanguage::en);
            QCOMPARE(error.what(), what);
            QCOMPARE(QString::fromUtf8(error.what()), english);
            QCOMPARE(error.description(), english);
            QCOMPARE(error.description(TaviLanguage::tr), turkish);
        }
    }

    // Kind and payload travel with a copy; equal kind and payload are equal errors.
    void kindAndPayload()
    {
        const TaviProcessError error = TaviProcessError::nonZeroExit(3, "boom");
        const TaviProcessError copy = error;
        QCOMPARE(copy.kind(), TaviProcessError::Kind::nonZeroExit);
        // The nonZeroExit payload carries the exit code, and stderrText gives back the message the
        // error was made with.
        QCOMPARE(copy.payload().code, 3);
        QCOMPARE(copy.stderrText(), QStringLiteral("boom"));
        QVERIFY(copy == error);
        // A different stderr text or a different kind makes the errors unequal.
        QVERIFY(TaviProcessError::nonZeroExit(3, "other") != error);
        QVERIFY(TaviProcessError::cancelled() != error);
    }
};

QTEST_GUILESS_MAIN(TestTaviError)
#include "tst_TaviError.moc"
