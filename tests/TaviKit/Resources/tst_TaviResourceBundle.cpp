/*
 * Tests how TaviResourceBundle locates the kit's resource bundle. module() resolves once and hands
 * every caller the same TaviBundle, which is the copy built in under a Qt resource path. resolve()
 * takes the first listed directory that holds TaviKit_TaviKit.bundle.
 */
#include "TaviKit/Resources/TaviResourceBundle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

class TestTaviResourceBundle : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs first, so the threads race for the very first resolution.
    void concurrentFirstUseGetsOneBundle()
    {
        std::vector<const TaviBundle *> seen(8);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&seen, i] { seen[i] = &TaviResourceBundle::module(); });
        for (std::thread &thread : threads)
            thread.join();
        for (const TaviBundle *bundle : seen)
            QCOMPARE(bundle, &TaviResourceBundle::module());
    }

    void theKitCarriesItsOwnCopy()
    {
        const TaviBundle &bundle = TaviResourceBundle::module();
        QVERIFY(bundle.isValid());
        QCOMPARE(bundle.resourcesPath(), QStringLiteral(":/TaviKit/Resources/TaviKit_TaviKit.bundle"));
        QVERIFY(!bundle.pathForResource("Info", "json").isEmpty());
        QCOMPARE(bundle.objectForInfoDictionaryKey("CFBundleName").toString(), QStringLiteral("TaviKit_TaviKit"));
        QVERIFY(bundle.pathForResource("missing", "json").isEmpty());
        // The kit's own resource directory is the second candidate searched.
        QCOMPARE(TaviResourceBundle::candidateDirectories().at(1), TaviResourceBundle::kitResourcesDirectory);
    }

    void theFirstCandidateHoldingTheBundleWins()
    {
        QTemporaryDir app, kit, empty;
        for (const QTemporaryDir *dir : {&app, &kit})
            QVERIFY(QDir(dir->path()).mkpath("TaviKit_TaviKit.bundle"));
        const QString expected = app.path() + "/TaviKit_TaviKit.bundle";
        // The empty directory is skipped, and app wins over kit only because it is listed first.
        // Reversing the order in the next call makes kit win.
        QCOMPARE(TaviResourceBundle::resolve({empty.path(), app.path(), kit.path()}).resourcesPath(), expected);
        QCOMPARE(TaviResourceBundle::resolve({kit.path(), app.path()}).resourcesPath(),
                 kit.path() + "/TaviKit_TaviKit.bundle");
        // With no candidate holding the bundle, resolve returns a bundle whose isValid is false.
        QVERIFY(!TaviResourceBundle::resolve({empty.path()}).isValid());
    }
};

QTEST_GUILESS_MAIN(TestTaviResourceBundle)
#include "tst_TaviResourceBundle.moc"
