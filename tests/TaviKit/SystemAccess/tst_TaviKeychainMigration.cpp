// The keychain on a session bus of the test's own on which nothing starts on demand: first
// without any Secret Service (nothing is written in the clear unless the application allows
// the file; what a file holds is found and removed), then with a real gnome-keyring-daemon
// (the file's secrets move into it; items name service and account), then without it again
// (an outage fails the save).
#include "PrivateBusDaemon.h"
#include "PrivateGnomeKeyring.h"
#include "QuillonTestEnvironment.h"
#include "TaviKit/SystemAccess/Platform/TaviSecretFileBackend.h"
#include "TaviKit/SystemAccess/TaviKeychainStore.h"
#include "TaviKit/Utilities/TaviPlatformError.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <sys/stat.h>

#include <memory>

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const QString kService = QStringLiteral("com.brimstead.test");

// The pairs the file holds, "service/account".
QStringList filePairs()
{
    QStringList pairs;
    for (const TaviSecretFileBackend::Item &item : TaviSecretFileBackend().items())
        pairs.append(item.service + QLatin1Char('/') + item.account);
    return pairs;
}

// A secrets file as an earlier version wrote it whenever no Secret Service answered.
void writeEarlierFile(const QList<std::pair<QString, QString>> &accountsAndSecrets)
{
    const QString path = TaviSecretFileBackend().filePath();
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QJsonArray items;
    for (const auto &[account, secret] : accountsAndSecrets)
        items.append(QJsonObject{{"service", kService}, {"account", account}, {"secret", QString::fromLatin1(secret.toUtf8().toBase64())}});
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(QJsonObject{{"items", items}}).toJson());
    file.close();
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
}

void expectRefusedSave(const QString &account)
{
    try {
        TaviKeychainStore::save(QStringLiteral("never in the clear"), kService, account);
        QFAIL("saved without a Secret Service");
    } catch (const TaviPlatformError &error) {
        QCOMPARE(error.domain(), QStringLiteral("TaviKeychainStore"));
        QCOMPARE(error.code(), 3);
        QVERIFY2(error.description().contains(QStringLiteral("Secret Service")), qPrintable(error.description()));
    }
    QVERIFY(!filePairs().contains(kService + QLatin1Char('/') + account));
}

} // namespace

class TestTaviKeychainMigration : public QObject
{
    Q_OBJECT
    QuillonTestEnvironment m_env;
    std::unique_ptr<PrivateGnomeKeyring> m_keyring;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY(!TaviKeychainStore::isFileStoreAllowed());
    }

    void cleanupTestCase()
    {
        m_keyring.reset();
    }

    // MARK: - No Secret Service

    void withoutAServiceNothingIsWrittenInTheClear()
    {
        expectRefusedSave(QStringLiteral("refused"));
        QVERIFY(!QFile::exists(TaviSecretFileBackend().filePath()));
        QVERIFY(!TaviKeychainStore::exists(kService, QStringLiteral("refused")));
    }

    void secretsInTheFileAreFoundAndRemoved()
    {
        writeEarlierFile({{"kept", "from an earlier version"}, {"cleared", "clear me"}});
        QCOMPARE(TaviKeychainStore::load(kService, "kept"), std::optional<QString>("from an earlier version"));
        QVERIFY(TaviKeychainStore::exists(kService, "cleared"));
        TaviKeychainStore::deleteItem(kService, "cleared");
        QVERIFY(!TaviKeychainStore::exists(kService, "cleared"));
        QCOMPARE(TaviKeychainStore::load(kService, "cleared"), std::nullopt);
        QCOMPARE(filePairs(), QStringList{kService + "/kept"});
    }

    void anApplicationMayAllowTheFile()
    {
        TaviKeychainStore::setFileStoreAllowed(true);
        TaviKeychainStore::save(QStringLiteral("allowed in the file"), kService, QStringLiteral("allowed"));
        TaviKeychainStore::setFileStoreAllowed(false);
        QCOMPARE(TaviKeychainStore::load(kService, "allowed"), std::optional<QString>("allowed in the file"));
        QCOMPARE(filePairs(), (QStringList{kService + "/kept", kService + "/allowed"}));
    }

    // MARK: - A Secret Service comes

    void theFileMovesIntoTheServiceOnceItAnswers()
    {
        m_keyring = std::make_unique<PrivateGnomeKeyring>(m_env.root());
        QVERIFY2(m_keyring->start(), qPrintable(m_keyring->error()));
        // Whether a secret exists is answered without moving anything; the first load that
        // reaches the service moves every secret of the file.
        QVERIFY(TaviKeychainStore::exists(kService, "kept"));
        QCOMPARE(filePairs().size(), 2);
        QCOMPARE(TaviKeychainStore::load(kService, "kept"), std::optional<QString>("from an earlier version"));
        QVERIFY(filePairs().isEmpty());
        for (const QString &account : {QStringLiteral("kept"), QStringLiteral("allowed")})
            QCOMPARE(PrivateGnomeKeyring::itemPaths({{"service", kService}, {"account", account}}).value_or(QStringList()).size(), 1);
        QCOMPARE(TaviKeychainStore::load(kService, "allowed"), std::optional<QString>("allowed in the file"));
        // Cleared for good: no copy left anywhere to come back.
        TaviKeychainStore::deleteItem(kService, "kept");
        QVERIFY(!TaviKeychainStore::exists(kService, "kept"));
        QCOMPARE(TaviKeychainStore::load(kService, "kept"), std::nullopt);
    }

    void itemsNameServiceAndAccount_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("label");
        QTest::newRow("work") << "work@example.org" << "com.brimstead.test (work@example.org)";
        QTest::newRow("home") << "home" << "com.brimstead.test (home)";
        QTest::newRow("no account") << "" << "com.brimstead.test";
    }
    void itemsNameServiceAndAccount()
    {
        QFETCH(QString, account);
        QFETCH(QString, label);
        TaviKeychainStore::save(QStringLiteral("secret of ") + account, kService, account);
        const std::optional<QStringList> items = PrivateGnomeKeyring::itemPaths({{"service", kService}, {"account", account}});
        QVERIFY(items && items->size() == 1);
        QCOMPARE(PrivateGnomeKeyring::itemLabel(items->constFirst()), label);
    }

    // MARK: - The keyring is locked

    // Whether a secret exists never asks the user, also while the file still holds secrets that
    // are to move into a locked keyring. A load asks to unlock it for the move; once the user
    // dismissed that, no call asks again just to move them (the user's own save still asks),
    // and an unlocked keyring takes them without a word.
    void aLockedKeyringIsNotUnlockedJustToMoveTheFile()
    {
        writeEarlierFile({{"waiting", "moves once unlocked"}});
        QVERIFY(PrivateGnomeKeyring::lockLogin());
        const int prompts = m_keyring->promptsBegun();

        QVERIFY(TaviKeychainStore::exists(kService, "waiting"));
        QVERIFY(TaviKeychainStore::exists(kService, "home")); // locked in the service
        QVERIFY(!TaviKeychainStore::exists(kService, "never saved"));
        QCOMPARE(m_keyring->promptsBegun(), prompts);
        QCOMPARE(filePairs(), QStringList{kService + "/waiting"});

        // One prompt, dismissed: the service's item stays unread, and is not asked for again in
        // the same call.
        QCOMPARE(TaviKeychainStore::load(kService, "home"), std::nullopt);
        QCOMPARE(m_keyring->promptsBegun(), prompts + 1);
        // The file's secret reads from the file without a prompt.
        QCOMPARE(TaviKeychainStore::load(kService, "waiting"), std::optional<QString>("moves once unlocked"));
        QVERIFY(TaviKeychainStore::exists(kService, "waiting"));
        QCOMPARE(m_keyring->promptsBegun(), prompts + 1);
        // A new secret needs the keyring: its save asks once, for itself.
        QVERIFY_THROWS_EXCEPTION(TaviPlatformError, TaviKeychainStore::save("new", kService, "after dismissal"));
        QCOMPARE(m_keyring->promptsBegun(), prompts + 2);
        QCOMPARE(filePairs(), QStringList{kService + "/waiting"});

        QVERIFY(PrivateGnomeKeyring::unlockLogin());
        QCOMPARE(TaviKeychainStore::load(kService, "waiting"), std::optional<QString>("moves once unlocked"));
        QVERIFY(filePairs().isEmpty());
        QCOMPARE(PrivateGnomeKeyring::itemPaths({{"service", kService}, {"account", "waiting"}}).value_or(QStringList()).size(), 1);
        QCOMPARE(TaviKeychainStore::load(kService, "home"), std::optional<QString>("secret of home"));
        QCOMPARE(m_keyring->promptsBegun(), prompts + 2);
    }

    // MARK: - The service goes away

    void anOutageFailsTheSave()
    {
        QVERIFY(m_keyring->stop());
        expectRefusedSave(QStringLiteral("during the outage"));
        QVERIFY(!QFile::exists(TaviSecretFileBackend().filePath()) || filePairs().isEmpty());
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Set up before anything connects to the session bus.
    QTemporaryDir busFolder;
    QString error;
    const QString address = startPrivateBusDaemon(
        "--config-file=" + QFile::encodeName(writeBusConfigurationWithoutActivation(busFolder.path())),
        busFolder.path() + QStringLiteral("/bus"), &error);
    if (address.isEmpty()) {
        qCritical("%s", qPrintable(error));
        return 1;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    TestTaviKeychainMigration test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_TaviKeychainMigration.moc"
