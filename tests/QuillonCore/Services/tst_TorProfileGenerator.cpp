/*
 * Checks the proxy recipes that TorProfileGenerator builds from TorSettings. With defaults it
 * expects the seven ids in a fixed order and exact text for several snippets, with SOCKS on 9150
 * and the HTTP bridge on 8118. It then checks that other ports change only the port numbers in
 * each snippet, and that two calls with equal settings give equal lists.
 */
#include "QuillonCore/Services/TorProfileGenerator.h"

#include <QSet>
#include <QTest>

class TestTorProfileGenerator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaultsGiveTheSevenRecipes()
    {
        const auto profiles = TorProfileGenerator::generateProfiles(TorSettings());
        QStringList ids;
        for (const auto &p : profiles)
            ids << p.id;
        QCOMPARE(ids, (QStringList{"curl", "git", "ssh", "chromium", "shell-env", "brannock", "felspar"}));
        QCOMPARE(profiles[2].snippet, QString("ssh -o ProxyCommand=\"nc -X 5 -x 127.0.0.1:9150 %h %p\" user@host"));
        // The -X/-x proxy options are OpenBSD netcat's (Debian's default nc).
        QCOMPARE(profiles[2].summaryEN,
                 QString("Tunnels SSH sessions (including .onion hosts) over Tor SOCKS5 via OpenBSD nc."));
        QCOMPARE(profiles[2].summaryTR,
                 QString("SSH oturumlarını (.onion dahil) OpenBSD nc üzerinden Tor SOCKS5 tüneline bağlar."));
        QCOMPARE(profiles[4].snippet, QString("export http_proxy=\"http://127.0.0.1:8118\"\n"
                                              "export https_proxy=\"http://127.0.0.1:8118\"\n"
                                              "export ALL_PROXY=\"socks5h://127.0.0.1:9150\""));
        QCOMPARE(profiles[5].snippet, QString("Type: SOCKS5\nHost: 127.0.0.1\nPort: 9150\nRemote DNS (Hostname Proxy): Enabled"));
        QCOMPARE(profiles[6].snippet, QString("HTTP/HTTPS Proxy: http://127.0.0.1:8118\nSOCKS5h Alternative: socks5h://127.0.0.1:9150"));
        QVERIFY(profiles[0].snippet.startsWith("curl --socks5-hostname 127.0.0.1:9150 https://"));
        QVERIFY(profiles[0].snippet.endsWith("/api/ip"));
        // The isolated browser gets a profile folder of its own.
        QVERIFY(profiles[3].snippet.contains("--user-data-dir="));
        QVERIFY(profiles[3].snippet.contains("--proxy-server=\"socks5://127.0.0.1:9150\""));
        // Only the shell-env and felspar recipes point at the HTTP bridge port among those checked
        // here.
        QCOMPARE(profiles[4].usesHTTPBridge, true);
        QCOMPARE(profiles[6].usesHTTPBridge, true);
        // summary and category with a language pick that language's field.
        QCOMPARE(profiles[1].summary(TaviLanguage::tr), profiles[1].summaryTR);
        QCOMPARE(profiles[1].category(TaviLanguage::en), profiles[1].categoryEN);
    }

    void portsAreFilledInEverywhere()
    {
        TorSettings settings;
        settings.socksPort = 19050;
        settings.httpBridgePort = 18118;
        // With the bridge switched off the recipes still list the bridge port 18118: the switch
        // changes no snippet.
        settings.enableHTTPBridge = false;
        const auto defaults = TorProfileGenerator::generateProfiles(TorSettings());
        const auto changed = TorProfileGenerator::generateProfiles(settings);
        QCOMPARE(changed.size(), 7);
        for (int i = 0; i < 7; ++i) {
            QString expected = defaults[i].snippet;
            // Replacing the default ports in the default snippets must give exactly the new
            // snippets, so each snippet holds the port digits nowhere but in its ports.
            expected.replace("9150", "19050").replace("8118", "18118");
            QCOMPARE(changed[i].snippet, expected);
        }
        QVERIFY(changed == TorProfileGenerator::generateProfiles(settings));
    }
};

QTEST_GUILESS_MAIN(TestTorProfileGenerator)
#include "tst_TorProfileGenerator.moc"
