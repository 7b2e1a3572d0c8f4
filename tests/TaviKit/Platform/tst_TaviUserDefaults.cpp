#include "QuillonTestEnvironment.h"
#include "TaviKit/Platform/TaviPlatformPaths.h"
#include "TaviKit/Platform/TaviUserDefaults.h"

#include <QFile>
#include <QTest>

class TestTaviUserDefaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void followsXdgVariables()
    {
        QuillonTestEnvironment env;
        QCOMPARE(TaviPlatformPaths::applicationSupportDirectory(), env.dataHome());
        QCOMPARE(TaviPlatformPaths::userDefaultsFile(), env.configHome() + "/Brimstead/defaults.conf");
        qputenv("XDG_DATA_HOME", "relative/path");
        QCOMPARE(TaviPlatformPaths::applicationSupportDirectory(), env.home() + "/.local/share");
    }

    void writesAreSeenByTheNextRead()
    {
        QuillonTestEnvironment env;
        QVERIFY(!TaviUserDefaults::contains("com.brimstead.preferredLanguage"));
        TaviUserDefaults::setValue("com.brimstead.preferredLanguage", "de");
        QCOMPARE(TaviUserDefaults::string("com.brimstead.preferredLanguage"), QString("de"));
        QVERIFY(QFile::exists(TaviPlatformPaths::userDefaultsFile()));
        TaviUserDefaults::remove("com.brimstead.preferredLanguage");
        QCOMPARE(TaviUserDefaults::string("com.brimstead.preferredLanguage"), QString());
    }
};

QTEST_GUILESS_MAIN(TestTaviUserDefaults)
#include "tst_TaviUserDefaults.moc"
