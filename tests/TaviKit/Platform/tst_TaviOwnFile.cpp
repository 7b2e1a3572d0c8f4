// Files and folders only this user can have written: what is read, what is refused and why,
// without following links, blocking on a FIFO or reading past the limit.
#include "PrivateFolderLinks.h"
#include "TaviKit/Platform/TaviOwnFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Both reading and refusal depend on this: a 64-byte file is returned in full, a 65-byte one is
// refused with "is larger than 64 bytes".
constexpr qint64 limit = 64;

// chmod runs after writing so the file gets exactly this mode, whatever the umask gave it at
// creation.
void writeFile(const QString &path, const QByteArray &bytes, mode_t mode)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// What the case named `kind` leaves at `path`; false when it cannot be made here.
bool make(const QString &kind, const QString &path, const QTemporaryDir &dir)
{
    const QByteArray native = QFile::encodeName(path);
    // Only these two differ in mode: 0600 and 0644 must both be read, since only write permission
    // for others leads to refusal.
    if (kind == QLatin1String("own file") || kind == QLatin1String("readable by all")) {
        writeFile(path, "token", kind == QLatin1String("own file") ? 0600 : 0644);
    } else if (kind == QLatin1String("empty")) {
        writeFile(path, QByteArray(), 0600);
    } else if (kind == QLatin1String("at the limit")) {
        writeFile(path, QByteArray(limit, 'x'), 0600);
    } else if (kind == QLatin1String("over the limit")) {
        writeFile(path, QByteArray(limit + 1, 'x'), 0600);
    } else if (kind == QLatin1String("group-writable")) {
        writeFile(path, "token", 0620);
    } else if (kind == QLatin1String("world-writable")) {
        writeFile(path, "token", 0666);
    } else if (kind == QLatin1String("link to own file")) {
        writeFile(dir.filePath(QStringLiteral("target")), "token", 0600);
        // A relative link to the target file in the same temporary folder; even a link to the
        // user's own file is refused.
        return ::symlink("target", native.constData()) == 0;
    } else if (kind == QLatin1String("link to a device")) {
        // Refused as a link before any read, so the endless device is never opened.
        return ::symlink("/dev/zero", native.constData()) == 0;
    } else if (kind == QLatin1String("FIFO")) {
        // Opening a FIFO with no writer would block; the read must refuse it as not a regular file
        // instead.
        return ::mkfifo(native.constData(), 0600) == 0;
    } else if (kind == QLatin1String("folder")) {
        return ::mkdir(native.constData(), 0700) == 0;
    } else if (kind == QLatin1String("another user's")) {
        // Only root can give a file away.
        writeFile(path, "token", 0600);
        // For anyone but root, false makes the row skip instead of testing a file that still
        // belongs to the user.
        return ::geteuid() == 0 && ::chown(native.constData(), 65534, 65534) == 0;
    }
    // The remaining kinds were written above and need no further check.
    return true;
}

} // namespace

class tst_TaviOwnFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void read_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refusal");

        QTest::newRow("own file") << "own file" << QByteArray("token") << QString();
        QTest::newRow("readable by all") << "readable by all" << QByteArray("token") << QString();
        QTest::newRow("empty") << "empty" << QByteArray() << QString();
        QTest::newRow("at the limit") << "at the limit" << QByteArray(limit, 'x') << QString();
        // A refused file yields no bytes at all, not the first 64.
        QTest::newRow("over the limit") << "over the limit" << QByteArray() << "is larger than 64 bytes";
        QTest::newRow("group-writable") << "group-writable" << QByteArray() << "has mode 0620";
        QTest::newRow("world-writable") << "world-writable" << QByteArray() << "has mode 0666";
        QTest::newRow("link to own file") << "link to own file" << QByteArray() << "is a symbolic link";
        QTest::newRow("link to a device") << "link to a device" << QByteArray() << "is a symbolic link";
        QTest::newRow("FIFO") << "FIFO" << QByteArray() << "is not a regular file";
        QTest::newRow("folder") << "folder" << QByteArray() << "is not a regular file";
        QTest::newRow("another user's") << "another user's" << QByteArray() << "is owned by user 65534";
    }

    void read()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file"));
        if (!make(kind, path, dir))
            QSKIP("cannot be made by this user");

        const TaviOwnFile::Contents contents = TaviOwnFile::read(path, limit);
        // Every row leaves something at the path, so missing must stay false even for refusals.
        QVERIFY(!contents.missing);
        QCOMPARE(contents.refusal.value_or(QString()), refusal);
        // ok() must be true exactly when there is no refusal.
        QCOMPARE(contents.ok(), refusal.isEmpty());
        QCOMPARE(contents.bytes, bytes);
    }

    void missingIsNoRefusal()
    {
        QTemporaryDir dir;
        // A missing file is reported through missing rather than a refusal, and is still not ok.
        const TaviOwnFile::Contents contents = TaviOwnFile::read(dir.filePath(QStringLiteral("none")), limit);
        QVERIFY(contents.missing);
        QVERIFY(!contents.refusal);
        QVERIFY(!contents.ok());
    }

    void privateFolder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");

        QTest::newRow("0700") << "0700" << QString();
        QTest::newRow("0750") << "0750" << "has mode 0750";
        QTest::newRow("0777") << "0777" << "has mode 0777";
        // The sticky bit does not make a folder anyone may write acceptable.
        QTest::newRow("sticky 1777") << "1777" << "has mode 1777";
        // A link owned by the user to a 0700 folder counts as that folder.
        QTest::newRow("the user's link to a private folder") << "link" << QString();
        QTest::newRow("a file") << "file" << "is not a folder";
        // For a missing path the reason is the system's error text.
        QTest::newRow("missing") << "missing" << "No such file or directory";
        QTest::newRow("another user's") << "foreign" << "is owned by user 65534";
    }

    void privateFolder()
    {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("folder"));
        const QByteArray native = QFile::encodeName(path);
        if (kind == QLatin1String("link")) {
            QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("target"))));
            QCOMPARE(::chmod(QFile::encodeName(dir.filePath(QStringLiteral("target"))).constData(), 0700), 0);
            QCOMPARE(::symlink("target", native.constData()), 0);
        } else if (kind == QLatin1String("file")) {
            writeFile(path, "x", 0600);
        } else if (kind != QLatin1String("missing")) {
            QCOMPARE(::mkdir(native.constData(), 0700), 0);
            // The row name is read as octal, so "1777" gives 01777. A foreign folder gets 0700 so
            // that only its owner can be the problem.
            const mode_t mode = kind == QLatin1String("foreign") ? 0700 : mode_t(kind.toUInt(nullptr, 8));
            QCOMPARE(::chmod(native.constData(), mode), 0);
            if (kind == QLatin1String("foreign") && (::geteuid() != 0 || ::chown(native.constData(), 65534, 65534) != 0))
                QSKIP("cannot be made by this user");
        }
        const std::optional<TaviOwnFile::FolderRefusal> refusal = TaviOwnFile::privateFolderProblem(path);
        QCOMPARE(refusal ? refusal->reason : QString(), problem);
    }

    // Made private through the folder itself, or through the folder the user's own link leads
    // to (as a real one would be).
    void makeFolderPrivate_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<int>("modeAfter"); // of the folder, or of the link's target

        // makeFolderPrivate turns the user's own 1777 folder into 0700.
        QTest::newRow("own sticky 1777") << "1777" << QString() << 0700;
        QTest::newRow("own 0700") << "0700" << QString() << 0700;
        // The mode is checked on the link's target, which is changed; the link itself is followed,
        // not refused.
        QTest::newRow("the user's link to a sticky folder") << "link" << QString() << 0700;
        // A file is refused and keeps its 0600.
        QTest::newRow("a file") << "file" << "is not a folder" << 0600;
        // Zero stands for a failed stat, since nothing exists at the path.
        QTest::newRow("missing") << "missing" << "No such file or directory" << 0;
        // Another user's folder is refused and left at 0755.
        QTest::newRow("another user's") << "foreign" << "is owned by user 65534" << 0755;
    }

    void makeFolderPrivate()
    {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        QFETCH(int, modeAfter);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("folder"));
        // The path whose mode is checked afterwards, which is the target folder in the link case.
        QString checked = path;
        if (kind == QLatin1String("link")) {
            checked = dir.filePath(QStringLiteral("shared"));
            QVERIFY(QDir().mkdir(checked));
            QCOMPARE(::chmod(QFile::encodeName(checked).constData(), 01777), 0);
            QCOMPARE(::symlink("shared", QFile::encodeName(path).constData()), 0);
        } else if (kind == QLatin1String("file")) {
            writeFile(path, "x", 0600);
        } else if (kind != QLatin1String("missing")) {
            QVERIFY(QDir().mkdir(path));
            const mode_t mode = kind == QLatin1String("foreign") ? 0755 : mode_t(kind.toUInt(nullptr, 8));
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
            if (kind == QLatin1String("foreign") && (::geteuid() != 0 || ::chown(QFile::encodeName(path).constData(), 65534, 65534) != 0))
                QSKIP("cannot be made by this user");
        }
        const std::optional<TaviOwnFile::FolderRefusal> refusal = TaviOwnFile::makeFolderPrivate(path);
        QCOMPARE(refusal ? refusal->reason : QString(), problem);
        struct stat info {};
        // Masking with 07777 keeps permission, setuid, setgid and sticky bits and drops the
        // file-type bits.
        const int found = ::stat(QFile::encodeName(checked).constData(), &info) == 0 ? int(info.st_mode & 07777) : 0;
        QCOMPARE(found, modeAfter);
    }

    // One rule for both: the user's own link (owned by the user, in a folder nobody else may
    // write, through links of the same kind) leads to the folder that counts; any other link is
    // refused and the folder it names keeps its mode. A link that leads nowhere creates nothing.
    // <target> is the folder the link leads to, <dir> the test's folder.
    void linkedFolder_data()
    {
        using PrivateFolderLinks::Kind;
        // Rows with an empty setup let PrivateFolderLinks::make build the link; the others build
        // it below.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("kind"); // PrivateFolderLinks::Kind when setup is empty
        QTest::addColumn<QString>("problem"); // empty: followed
        QTest::newRow("the user's own link") << QString() << int(Kind::own) << QString();
        QTest::newRow("a link to a link") << QString() << int(Kind::toLink) << QString();
        QTest::newRow("a link to another user's folder")
            << QString() << int(Kind::toOtherUsersFolder) << "is a symbolic link to <target>, which belongs to the user <owner>";
        QTest::newRow("a link that leads nowhere")
            << QString() << int(Kind::leadingNowhere) << "is a symbolic link to <target>, which does not exist";
        QTest::newRow("a link in a folder others may write")
            << "shared" << 0 << "is a symbolic link in <dir>/shared, a folder others may write (mode 1777)";
        QTest::newRow("a link through a link in a folder others may write")
            << "through shared" << 0
            << "leads through the symbolic link <dir>/shared/hop in <dir>/shared, a folder others may write (mode 1777)";
        QTest::newRow("another user's link") << "foreign link" << 0 << "is a symbolic link owned by the user <owner>";
        QTest::newRow("a link to a file") << "file" << 0 << "is a symbolic link to <target>, which is not a folder";
        QTest::newRow("a link to itself") << "loop" << 0 << "leads through more than 40 symbolic links";
    }

    void linkedFolder()
    {
        QFETCH(QString, setup);
        QFETCH(int, kind);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("folder"));
        const QByteArray native = QFile::encodeName(path);
        PrivateFolderLinks::Made made;
        made.target = dir.filePath(QStringLiteral("mine"));
        // The default target is 0755, so a followed link first reports that mode and then must
        // become 0700.
        made.mode = 0755;
        QVERIFY(QDir().mkdir(made.target));
        QCOMPARE(::chmod(QFile::encodeName(made.target).constData(), 0755), 0);
        const QString shared = dir.filePath(QStringLiteral("shared"));
        // Both shared rows need a folder everyone may write, with the sticky bit set.
        if (setup.contains(QLatin1String("shared"))) {
            QVERIFY(QDir().mkdir(shared));
            QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        }
        if (setup.isEmpty()) {
            made = PrivateFolderLinks::make(PrivateFolderLinks::Kind(kind), path, dir.path());
        } else if (setup == QLatin1String("shared")) {
            // The link lies inside the shared folder itself, and linkPath points there.
            QCOMPARE(::symlink("../mine", QFile::encodeName(shared + QStringLiteral("/folder")).constData()), 0);
        } else if (setup == QLatin1String("through shared")) {
            QCOMPARE(::symlink("../mine", QFile::encodeName(shared + QStringLiteral("/hop")).constData()), 0);
            // folder leads to shared/hop, which leads to ../mine; only the middle step lies in the
            // folder others may write.
            QCOMPARE(::symlink("shared/hop", native.constData()), 0);
        } else if (setup == QLatin1String("foreign link")) {
            QCOMPARE(::symlink("mine", native.constData()), 0);
            // lchown changes the owner of the link itself, not of mine; only root can do this.
            if (::geteuid() != 0 || ::lchown(native.constData(), 65534, 65534) != 0)
                QSKIP("cannot be made by this user");
            made.owner = QStringLiteral("nobody (uid 65534)");
        } else if (setup == QLatin1String("file")) {
            made.target = dir.filePath(QStringLiteral("file"));
            writeFile(made.target, "x", 0644);
            made.mode = 0644;
            QCOMPARE(::symlink("file", native.constData()), 0);
        } else if (setup == QLatin1String("loop")) {
            // folder points to itself, so resolving it never ends and must stop at the link limit.
            QCOMPARE(::symlink("folder", native.constData()), 0);
        }
        const QString linkPath = setup == QLatin1String("shared") ? shared + QStringLiteral("/folder") : path;
        // Fills in the run's real paths and owner, for example <dir>/shared becoming the temporary
        // folder plus /shared.
        problem.replace(QLatin1String("<target>"), made.target)
            .replace(QLatin1String("<dir>"), dir.path())
            .replace(QLatin1String("<owner>"), made.owner);

        // Checked before and after: a folder the link leads to counts once it is private.
        const auto reasonOf = [](const std::optional<TaviOwnFile::FolderRefusal> &refusal) {
            return refusal ? refusal->reason : QString();
        };
        const QString before = reasonOf(TaviOwnFile::privateFolderProblem(linkPath));
        // For a link that is followed, the problem before fixing is the target's 0755 mode,
        // reported through the link.
        QCOMPARE(before, problem.isEmpty() ? QStringLiteral("is a symbolic link to %1, which has mode 0755").arg(made.target)
                                           : problem);
        const std::optional<TaviOwnFile::FolderRefusal> refusal = TaviOwnFile::makeFolderPrivate(linkPath);
        QCOMPARE(reasonOf(refusal), problem);
        // The target becomes 0700 only when the link was followed; a refused link leaves it at
        // made.mode.
        QCOMPARE(PrivateFolderLinks::modeOf(made.target), problem.isEmpty() ? 0700 : made.mode);
        QCOMPARE(reasonOf(TaviOwnFile::privateFolderProblem(linkPath)), problem);
        // Only a link to another user's folder says whose it is.
        QCOMPARE(refusal && refusal->otherUsersFolder, !made.owner.isEmpty() && setup.isEmpty());
        if (refusal && refusal->otherUsersFolder)
            QCOMPARE(*refusal->otherUsersFolder, (TaviOwnFile::FolderRefusal::OtherUsersFolder{made.target, made.owner}));
    }
};

QTEST_GUILESS_MAIN(tst_TaviOwnFile)
#include "tst_TaviOwnFile.moc"
