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

        // Turkish changes category and summary, never name or snippet.
        const auto tr = ProfilesCard::build({saved, TaviLanguage::tr}).rows;
        QCOMPARE(tr.first().category, QStringLiteral("· Komut Satırı / Doğrulama"));
        QCOMPARE(tr.first().name, curl.name);
        QCOMPARE(tr.first().snippet, curl.snippet);
        QCOMPARE(ProfilesCard::build({saved, TaviLanguage::tr}).copyButton, QStringLiteral("Kopyala"));
    }
};

QTEST_GUILESS_MAIN(tst_ProfilesCard)
#include "tst_ProfilesCard.moc"
