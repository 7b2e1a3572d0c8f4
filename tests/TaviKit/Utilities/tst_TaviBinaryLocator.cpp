/*
 * Tests TaviBinaryLocator::locate, which looks up a tool name and returns the first executable
 * regular file it finds. The search runs through the bundle folders, then the extra folders in the
 * order given, then the system folders, then the PATH entries. bundleDirectories is checked
 * against paths derived from the program's own folder. Each test lays out role-named folders with
 * Layout and sets PATH, and init and cleanup save and restore PATH around every test function.
 */
#include "TaviKit/Utilities/TaviBinaryLocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Folders named after their role; each may hold an executable copy of the tool.
struct Layout
{
    QTemporaryDir root;
    // Only builds the path; the folder exists only after place has created it.
    QString dir(const QString &name) const { return root.path() + "/" + name; }

    // The default permissions, owner read and execute only, make the stub count as executable.
    void place(const QString &folder, const QString &name, QFile::Permissions permissions = QFile::ReadOwner
                                                                                           | QFile::ExeOwner)
    {
        // Creates the folder on demand, so a layout holds only the folders a case places a copy
        // in.
        QDir().mkpath(dir(folder));
        QFile file(dir(folder) + "/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        QVERIFY(file.setPermissions(permissions));
    }
};

} // namespace

class TestTaviBinaryLocator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { m_savedPath = qgetenv("PATH"); }
    void cleanup() { qputenv("PATH", m_savedPath); }

    void searchOrder_data()
    {
        // Where copies of the tool are placed, and which one must win. "sh" also
        // exists in the real /usr/bin, which sits between the extra folders and PATH.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("placed");
        QTest::addColumn<QString>("winner");
        const QString tool = "quillon-locator-probe";
        QTest::newRow("bundle bin beats bundle root")
            << tool << QStringList{"bundle-bin", "bundle-root", "extra1"} << "bundle-bin";
        QTest::newRow("bundle beats extra") << tool << QStringList{"bundle-root", "extra1", "path1"} << "bundle-root";
        QTest::newRow("extra in the given order") << tool << QStringList{"extra2", "extra1", "path1"} << "extra1";
        QTest::newRow("PATH in its order") << tool << QStringList{"path2", "path1"} << "path1";
        QTest::newRow("extra beats system folders") << "sh" << QStringList{"extra2", "path1"} << "extra2";
        QTest::newRow("system folders beat PATH") << "sh" << QStringList{"path1"} << "/usr/bin/sh";
    }
    void searchOrder()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, placed);
        QFETCH(QString, winner);
        Layout layout;
        for (const QString &folder : placed)
            layout.place(folder, name);
        // path1 comes before path2. Folders with no copy are never created, so their entries just
        // find nothing.
        qputenv("PATH", QFile::encodeName(layout.dir("path1") + ":" + layout.dir("path2")));
        // The first list is the bundle folders in order; the second is the extra folders.
        const auto found = TaviBinaryLocator::locate(name, {layout.dir("bundle-bin"), layout.dir("bundle-root")},
                                                     {layout.dir("extra1"), layout.dir("extra2")});
        QVERIFY(found.has_value());
        const QString expected = winner.startsWith('/') ? winner : layout.dir(winner) + "/" + name;
        // Either system location is accepted, since the copy of sh that wins depends on the
        // machine.
        if (winner == "/usr/bin/sh")
            QVERIFY(*found == "/usr/bin/sh" || *found == "/bin/sh");
        else
            QCOMPARE(*found, expected);
    }

    void onlyExecutableRegularFilesCount()
    {
        Layout layout;
        const QString name = "quillon-locator-probe";
        // The extra1 copy is not executable and the extra2 entry is a directory, so both are
        // passed over and the PATH copy wins.
        layout.place("extra1", name, QFile::ReadOwner | QFile::WriteOwner); // not executable
        QDir().mkpath(layout.dir("extra2") + "/" + name);                    // a directory
        layout.place("path1", name);
        qputenv("PATH", QFile::encodeName(layout.dir("path1")));
        QCOMPARE(TaviBinaryLocator::locate(name, {}, {layout.dir("extra1"), layout.dir("extra2")}),
                 std::optional<QString>(layout.dir("path1") + "/" + name));
    }

    void emptyAndRelativePathEntriesAreSkipped()
    {
        Layout layout;
        const QString name = "quillon-locator-probe";
        layout.place("rel", name);
        layout.place("abs", name, QFile::ReadOwner | QFile::WriteOwner);
        const QString previous = QDir::currentPath();
        QDir::setCurrent(layout.root.path());
        // PATH holds empty entries, a relative "rel" that would resolve from the current folder
        // set above, and an absolute folder whose copy is not executable. Finding nothing shows
        // that empty and relative entries are skipped.
        qputenv("PATH", QFile::encodeName("::rel:" + layout.dir("abs") + ":"));
        const auto found = TaviBinaryLocator::locate(name, {}, {});
        // The working folder is restored before comparing, so a failing comparison cannot leave it
        // changed.
        QDir::setCurrent(previous);
        QCOMPARE(found, std::nullopt);
    }

    void unknownNamesAndPathsGiveNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("nowhere") << "quillon-no-such-tool-4711";
        QTest::newRow("empty") << "";
        // A name holding a slash, or "..", is not treated as a path.
        QTest::newRow("a path") << "../bin/sh";
        QTest::newRow("dot dot") << "..";
    }
    void unknownNamesAndPathsGiveNothing()
    {
        QFETCH(QString, name);
        // With PATH unset, only the fixed folders could match.
        qunsetenv("PATH");
        QCOMPARE(TaviBinaryLocator::locate(name), std::nullopt);
    }

    void withoutPathTheSystemFoldersStillCount()
    {
        qunsetenv("PATH");
        const auto found = TaviBinaryLocator::locate("sh", {}, {});
        QVERIFY(found == QString("/usr/bin/sh") || found == QString("/bin/sh"));
    }

    void bundleDirectoriesSitBesideTheProgram()
    {
        const QString dir = QCoreApplication::applicationDirPath();
        // Both folders are relative to the program's folder, with ".." resolved by cleanPath.
        QCOMPARE(TaviBinaryLocator::bundleDirectories(),
                 QStringList({QDir::cleanPath(dir + "/../libexec/quillon/bin"), QDir::cleanPath(dir + "/../share/quillon")}));
    }

private:
    QByteArray m_savedPath;
};

QTEST_GUILESS_MAIN(TestTaviBinaryLocator)
#include "tst_TaviBinaryLocator.moc"
