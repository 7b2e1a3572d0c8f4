// One table of cases for both stores of TaviKeychainStore, built twice:
//   tst_TaviKeychainStore      the Secret Service: a gnome-keyring-daemon of the test's own on
//                              a private session bus, with an unlocked "login" collection;
//   tst_TaviKeychainFileStore  no bus at all: the unencrypted file stand-in.
#include "PrivateFolderLinks.h"
#include "PrivateGnomeKeyring.h"
#include "QuillonTestEnvironment.h"
#include "TaviKit/SystemAccess/Platform/TaviSecretFileBackend.h"
#include "TaviKit/SystemAccess/TaviKeychainStore.h"
#include "TaviKit/Utilities/TaviAppLogger.h"
#include "TaviKit/Utilities/TaviPlatformError.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

// Makes std::optional<QString> known to Qt's meta-type system, so the QCOMPARE checks on load
// results below can take it as a value.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestTaviKeychainStore : public QObject
{
    Q_OBJECT
    std::unique_ptr<QuillonTestEnvironment> m_env;
#ifdef TAVI_KEYCHAIN_SECRET_SERVICE
    // Exists only in the Secret Service build. initTestCase starts it under the environment's
    // root, and cleanupTestCase stops and frees it before that environment goes.
    std::unique_ptr<PrivateGnomeKeyring> m_keyring;
#endif

    // How many items the store holds for the pair.
    int itemCount(const QString &service, const QString &account)
    {
#ifdef TAVI_KEYCHAIN_SECRET_SERVICE
        // A failed query gives -1 instead of a count, so it can never pass for the 0 or 1 the
        // tests expect.
        const std::optional<QStringList> paths = PrivateGnomeKeyring::itemPaths({{"service", service}, {"account", account}});
        return paths ? int(paths->size()) : -1;
#else
        // The file build reads the JSON straight from disk instead of going through the backend,
        // so duplicate entries for one pair are counted as they are. A missing or unopenable file
        // counts as 0.
        QFile file(TaviSecretFileBackend().filePath());
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        int count = 0;
        // Text that is not JSON, or that has no "items" array, yields an empty array and so a
        // count of 0.
        for (const QJsonValue &item : QJsonDocument::fromJson(file.readAll()).object().value("items").toArray()) {
            const QJsonObject object = item.toObject();
            // The bool adds 1 only when both service and account match; the same account under
            // another service is not counted.
            count += object.value("service").toString() == service && object.value("account").toString() == account;
        }
        return count;
#endif
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Made here and freed last in cleanupTestCase, because the keyring below is rooted in
        // m_env->root() and must go first.
        m_env = std::make_unique<QuillonTestEnvironment>();
#ifdef TAVI_KEYCHAIN_SECRET_SERVICE
        m_keyring = std::make_unique<PrivateGnomeKeyring>(m_env->root());
        // If the daemon does not start, the keyring's own error text becomes the failure message.
        QVERIFY2(m_keyring->start(), qPrintable(m_keyring->error()));
#else
        // The file build must run with no session bus, so the file store is what gets tested and
        // not a service that happens to answer.
        QVERIFY(!QDBusConnection::sessionBus().isConnected());
        // Without a Secret Service this application lets the secrets go to the file.
        TaviKeychainStore::setFileStoreAllowed(true);
#endif
    }

    void cleanupTestCase()
    {
#ifdef TAVI_KEYCHAIN_SECRET_SERVICE
        // Stopped explicitly before reset, so a daemon that will not stop fails the run instead of
        // going unnoticed.
        QVERIFY(m_keyring->stop());
        m_keyring.reset();
#endif
        m_env.reset();
    }

    void savedSecretsRoundTrip_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::newRow("token") << "sk-live-0123456789abcdef";
        // Non-ASCII text must survive the store's encoding byte for byte.
        QTest::newRow("turkish and emoji") << "şifre-ĞÜŞİÖÇ-ı-🔑";
        // Quotes, a backslash followed by n (not a newline) and leading and trailing spaces must
        // come back unchanged.
        QTest::newRow("spaces and quotes") << " \"a b\" \\n ";
        // A 4096-character secret checks that nothing is cut short.
        QTest::newRow("long") << QString(4096, QLatin1Char('x'));
    }
    void savedSecretsRoundTrip()
    {
        QFETCH(QString, secret);
        // The data tag names the account, for example "round-trip-long", so the rows never share
        // an item.
        const QString account = QStringLiteral("round-trip-%1").arg(QTest::currentDataTag());
        TaviKeychainStore::save(secret, "com.brimstead.test", account);
        QCOMPARE(TaviKeychainStore::load("com.brimstead.test", account), std::optional<QString>(secret));
        QVERIFY(TaviKeychainStore::exists("com.brimstead.test", account));
        TaviKeychainStore::deleteItem("com.brimstead.test", account);
        QCOMPARE(TaviKeychainStore::load("com.brimstead.test", account), std::nullopt);
    }

    void savingTwiceKeepsOneItemWithTheSecondSecret()
    {
        TaviKeychainStore::save("first", "com.brimstead.test", "twice");
        TaviKeychainStore::save("second", "com.brimstead.test", "twice");
        // A second save must replace the first item's secret, not add a second item for the pair.
        QCOMPARE(itemCount("com.brimstead.test", "twice"), 1);
        QCOMPARE(TaviKeychainStore::load("com.brimstead.test", "twice"), std::optional<QString>("second"));
    }

    void accountsAreIndependent()
    {
        TaviKeychainStore::save("alpha", "com.brimstead.test", "a");
        TaviKeychainStore::save("beta", "com.brimstead.test", "b");
        // The same account under another service must be untouched when the first service's "a" is
        // deleted.
        TaviKeychainStore::save("other service", "com.brimstead.other", "a");
        TaviKeychainStore::deleteItem("com.brimstead.test", "a");
        QVERIFY(!TaviKeychainStore::exists("com.brimstead.test", "a"));
        QCOMPARE(TaviKeychainStore::load("com.brimstead.test", "b"), std::optional<QString>("beta"));
        QCOMPARE(TaviKeychainStore::load("com.brimstead.other", "a"), std::optional<QString>("other service"));
        QCOMPARE(itemCount("com.brimstead.test", "b"), 1);
    }

    void aMissingItemIsAbsentAndDeletesSilently()
    {
        QCOMPARE(TaviKeychainStore::load("com.brimstead.test", "never"), std::nullopt);
        QVERIFY(!TaviKeychainStore::exists("com.brimstead.test", "never"));
        // Deleting an item that was never saved must return without throwing and create nothing.
        TaviKeychainStore::deleteItem("com.brimstead.test", "never");
        QCOMPARE(itemCount("com.brimstead.test", "never"), 0);
    }

#ifdef TAVI_KEYCHAIN_SECRET_SERVICE
    // Last: the collection is locked from here on (until unlocked with its password).
    void aLockedItemExistsAndAFailedSaveKeepsIt()
    {
        // Saved while the collection is still unlocked, so an old secret exists to be kept.
        TaviKeychainStore::save("old secret", "com.brimstead.test", "locked");
        QVERIFY(PrivateGnomeKeyring::lockLogin());

        // Present without unlocking and without a prompt.
        const int prompts = m_keyring->promptsBegun();
        // Existence is answered from the locked collection without unlocking it; the unchanged
        // prompt count below proves this.
        QVERIFY(TaviKeychainStore::exists("com.brimstead.test", "locked"));
        QVERIFY(!TaviKeychainStore::exists("com.brimstead.test", "never"));
        QCOMPARE(m_keyring->promptsBegun(), prompts);

        // A save the locked collection refuses fails, and its error does not hold the secret.
        try {
            // The locked collection must refuse this save by throwing.
            TaviKeychainStore::save("new secret", "com.brimstead.test", "locked");
            QFAIL("saved into a locked collection");
        } catch (const TaviPlatformError &error) {
            // Both the description and what() are searched, so the secret leaks through neither.
            QVERIFY2(!error.description().contains("new secret") && !QByteArray(error.what()).contains("new secret"),
                     error.what());
        }
        // The refused save began exactly one prompt.
        QCOMPARE(m_keyring->promptsBegun(), prompts + 1);

        // Unlocked with its password, the collection still holds the old secret.
        QVERIFY(PrivateGnomeKeyring::unlockLogin());
        // The failed save left the old secret in place.
        QCOMPARE(TaviKeychainStore::load("com.brimstead.test", "locked"), std::optional<QString>("old secret"));
    }
#else
    void theFileIsPrivateAndItsUseLoggedOnce()
    {
        // Two saves in this test, and more in earlier ones, must still produce the single warning
        // counted below.
        TaviKeychainStore::save("x", "com.brimstead.test", "mode");
        TaviKeychainStore::save("y", "com.brimstead.test", "mode");
        const QString path = TaviSecretFileBackend().filePath();
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // Masking with 07777 keeps the setuid, setgid and sticky bits in the comparison, so any
        // extra bit fails it.
        QCOMPARE(info.st_mode & 07777, mode_t(0600));
        QCOMPARE(::stat(QFile::encodeName(QFileInfo(path).path()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0700));
        // No file beside it: the writes left no temporary behind (the lock file aside).
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"secrets.json"}));

        int warnings = 0;
        // Only keychain warnings among the last 100 entries are counted. Exactly one means using
        // the file is logged once, not on every save.
        for (const TaviLogEntry &entry : TaviAppLogger::shared(QCoreApplication::applicationName()).recentEntries(100))
            warnings += entry.category == "keychain" && entry.level == TaviLogLevel::warn;
        QCOMPARE(warnings, 1);
    }

    void withoutPermissionNoSecretIsWrittenInTheClear()
    {
        // Permission is withdrawn for this test only; both paths below give it back so later tests
        // can still write to the file.
        TaviKeychainStore::setFileStoreAllowed(false);
        try {
            TaviKeychainStore::save("not in the clear", "com.brimstead.test", "refused");
            // Restored before QFAIL, which returns from the test at once.
            TaviKeychainStore::setFileStoreAllowed(true);
            QFAIL("saved without a Secret Service");
        } catch (const TaviPlatformError &error) {
            TaviKeychainStore::setFileStoreAllowed(true);
            QCOMPARE(error.domain(), QStringLiteral("TaviKeychainStore"));
            // The same domain and code that the migration test expects for a refused save.
            QCOMPARE(error.code(), 3);
        }
        QVERIFY(!TaviKeychainStore::exists("com.brimstead.test", "refused"));
        QFile file(TaviSecretFileBackend().filePath());
        // The file may not exist. If it does, it must not hold the secret's Base64 form, which is
        // how the file stores secrets.
        QVERIFY(!file.open(QIODevice::ReadOnly) || !file.readAll().contains(QByteArray("not in the clear").toBase64()));
    }

    void aDamagedFileIsNeverOverwritten()
    {
        const QString path = TaviSecretFileBackend().filePath();
        QFile file(path);
        // Replaces the secrets file with text that is not JSON.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{ not json");
        file.close();
        // The save must throw instead of replacing the unreadable content.
        QVERIFY_THROWS_EXCEPTION(TaviPlatformError, TaviKeychainStore::save("secret", "com.brimstead.test", "damaged"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The damaged bytes are still there exactly as written.
        QCOMPARE(file.readAll(), QByteArray("{ not json"));
        QVERIFY(!TaviKeychainStore::exists("com.brimstead.test", "damaged"));
        QCOMPARE(TaviKeychainStore::load("com.brimstead.test", "damaged"), std::nullopt);
        // Deleting from a damaged file must not throw. The next test removes the whole folder, so
        // the damage does not carry over.
        TaviKeychainStore::deleteItem("com.brimstead.test", "damaged");
    }

    // A link in the folder's place: the user's own link leads to the folder that is made private
    // and holds the secret file. A link to another user's (sticky) folder fails the save with
    // whose folder it is, one that leads nowhere as well; the folder it names keeps its mode and
    // gets nothing.
    void aLinkInTheFolderPlace_data()
    {
        // The rows and their kinds come from PrivateFolderLinks.
        PrivateFolderLinks::addRows();
    }
    void aLinkInTheFolderPlace()
    {
        QFETCH(PrivateFolderLinks::Kind, link);
        const QString folder = QFileInfo(TaviSecretFileBackend().filePath()).path();
        // A link left by an earlier row is removed as a link, so only a real folder, if one
        // exists, is removed on the next line.
        if (QFileInfo(folder).isSymLink())
            QVERIFY(QFile::remove(folder));
        QVERIFY(QDir(folder).removeRecursively());
        // The link targets are made under the environment's root, and this folder is deleted when
        // it goes out of scope.
        QTemporaryDir scratch(m_env->root() + "/links-XXXXXX");
        const PrivateFolderLinks::Made made = PrivateFolderLinks::make(link, folder, scratch.path());
        const QString file = made.target + "/secrets.json";
        // The error is kept instead of failing at once, because whether a save should succeed
        // depends on the row.
        std::optional<TaviPlatformError> error;
        try {
            TaviKeychainStore::save("linked secret", "com.brimstead.test", "linked");
        } catch (const TaviPlatformError &e) {
            error = e;
        }
        // A followed link must work like the real folder: the save succeeds, the target becomes
        // 0700 and the file 0600.
        if (made.followed) {
            QVERIFY(!error);
            QCOMPARE(TaviKeychainStore::load("com.brimstead.test", "linked"), std::optional<QString>("linked secret"));
            QCOMPARE(PrivateFolderLinks::modeOf(made.target), 0700);
            QCOMPARE(PrivateFolderLinks::modeOf(file), 0600);
            TaviKeychainStore::deleteItem("com.brimstead.test", "linked");
            // Removing the link leaves the folder's place empty for the next row.
            QVERIFY(QFile::remove(folder));
            return;
        }
        QVERIFY(error);
        QCOMPARE(error->domain(), QStringLiteral("TaviKeychainStore"));
        // A link that is not followed fails with code 4, which differs from the refused-save code
        // 3.
        QCOMPARE(error->code(), 4);
        // For a link to another user's folder the message names the owner, for example "which
        // belongs to the user " followed by made.owner; any other unfollowed link gets "which does
        // not exist".
        const QString reason = link == PrivateFolderLinks::Kind::toOtherUsersFolder
                                   ? QStringLiteral("which belongs to the user ") + made.owner
                                   : QStringLiteral("which does not exist");
        QVERIFY2(error->description().contains(QStringLiteral("is a symbolic link to %1, %2").arg(made.target, reason)),
                 qPrintable(error->description()));
        // The target named by the link keeps the mode it had, and no secret file is created in it.
        QCOMPARE(PrivateFolderLinks::modeOf(made.target), made.mode);
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(!TaviKeychainStore::exists("com.brimstead.test", "linked"));
        // The link is removed so the next row starts from an empty place.
        QVERIFY(QFile::remove(folder));
    }
#endif
};

// Builds a main() with no GUI application that runs every slot of this class in declaration order.
QTEST_GUILESS_MAIN(TestTaviKeychainStore)
#include "tst_TaviKeychainStore.moc"
