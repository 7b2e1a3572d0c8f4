#include "StudioPresenterFixtures.h"

#include "QuillonApp/Presenters/ProfilesCard.h"

#include <QTest>

#include <algorithm>

using namespace StudioPresenterFixtures;

// The profiles card: one copyable recipe per client over the saved ports.
class tst_ProfilesCard : public QObject
{
    Q_OBJECT

private slots:
    void profilesFollowTheSavedSettings()
    {
        const TorSettings saved = withPorts(9250, 9251, 8218, 9253);
        const auto rows = ProfilesCard::build({saved, TaviLanguage::en}).rows;
        QCOMPARE(rows.size(), 7);
        const auto &curl = rows.first();
        QCOMPARE(curl.name, QStringLiteral("curl"));
        QCOMPARE(curl.category, QStringLiteral("· CLI / Verification"));
        QVERIFY(curl.snippet.contains(QStringLiteral("127.0.0.1:9250")));
        QCOMPARE(curl.copy.text, curl.snippet);
        QCOMPARE(curl.copy.toastText(TaviLanguage::en), QStringLiteral("Copied curl profile to clipboard."));
        QCOMPARE(curl.copy.toastText(TaviLanguage::tr), QStringLiteral("curl profili panoya kopyalandı."));

        // A multi-line recipe keeps its line feeds on screen and on the clipboard.
        const auto shell = std::find_if(rows.cbegin(), rows.cend(), [](const auto &r) { return r.id == QLatin1String("shell-env"); });
        QVERIFY(shell != rows.cend());
        QVERIFY(shell->snippet.contains(QStringLiteral("127.0.0.1:8218\"\n")));
        QCOMPARE(shell->copy.text, shell->snippet);

        // Turkish changes category and summary, never name or a command's snippet.
        const auto tr = ProfilesCard::build({saved, TaviLanguage::tr}).rows;
        QCOMPARE(tr.first().category, QStringLiteral("· Komut Satırı / Doğrulama"));
        QCOMPARE(tr.first().name, curl.name);
        QCOMPARE(tr.first().snippet, curl.snippet);
        QCOMPARE(ProfilesCard::build({saved, TaviLanguage::tr}).copyButton, QStringLiteral("Kopyala"));
    }

    // A settings recipe (what to set in a companion's proxy settings) is words for people: in
    // Turkish they are Turkish, on screen and on the clipboard alike; the values stay.
    void settingsRecipesSpeakTheLanguage_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("turkish");
        QTest::newRow("Brannock") << "brannock"
                                  << "Type: SOCKS5\nHost: 127.0.0.1\nPort: 9250\nRemote DNS (Hostname Proxy): Enabled"
                                  << "Tür: SOCKS5\nSunucu: 127.0.0.1\nPort: 9250\nUzak DNS (Hostname Vekili): Etkin";
        QTest::newRow("Felspar") << "felspar"
                                 << "HTTP/HTTPS Proxy: http://127.0.0.1:8218\nSOCKS5h Alternative: socks5h://127.0.0.1:9250"
                                 << "HTTP/HTTPS Vekili: http://127.0.0.1:8218\nSOCKS5h Alternatifi: socks5h://127.0.0.1:9250";
    }

    void settingsRecipesSpeakTheLanguage()
    {
        QFETCH(QString, id);
        const TorSettings saved = withPorts(9250, 9251, 8218, 9253);
        for (const bool turkish : {false, true}) {
            const auto rows = ProfilesCard::build({saved, language(turkish)}).rows;
            const auto row = std::find_if(rows.cbegin(), rows.cend(), [&id](const auto &r) { return r.id == id; });
            QVERIFY(row != rows.cend());
            QTEST(row->snippet, turkish ? "turkish" : "english");
            QCOMPARE(row->copy.text, row->snippet);
        }
    }
};

QTEST_GUILESS_MAIN(tst_ProfilesCard)
#include "tst_ProfilesCard.moc"
