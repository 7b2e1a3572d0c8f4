/*
 * Checks PreferencesCard::build, which maps the settings and language into two switch rows and
 * three shortcut chips. Only switch titles and chip labels follow the language; ids, on flags and
 * key strings stay the same in both.
 */
#include "QuillonApp/Presenters/PreferencesCard.h"

#include <QTest>

// The preferences card: its switches and the shortcut chips.
class tst_PreferencesCard : public QObject
{
    Q_OBJECT

private slots:
    void preferences_data()
    {
        QTest::addColumn<TaviLanguage>("language");
        QTest::addColumn<QStringList>("switchTitles");
        QTest::addColumn<QStringList>("chipLabels");
        QTest::newRow("English") << TaviLanguage(TaviLanguage::en)
                                 << QStringList{"Hide Taskbar Entry (Tray-Only Mode)", "Start Minimized to the Tray"}
                                 << QStringList{"Global Toggle Tor", "New Identity", "URL Automation"};
        QTest::newRow("Turkish") << TaviLanguage(TaviLanguage::tr)
                                 << QStringList{QStringLiteral("Görev Çubuğu Girişini Gizle (Yalnızca Tepsi Modu)"),
                                                QStringLiteral("Sistem Tepsisinde Gizli Başlat")}
                                 << QStringList{QStringLiteral("Genel Tor Aç/Kapat"), "Yeni Kimlik", "URL Otomasyonu"};
    }

    void preferences()
    {
        QFETCH(TaviLanguage, language);
        QFETCH(QStringList, switchTitles);
        QFETCH(QStringList, chipLabels);
        TorSettings settings;
        // Only hideDockIcon is on, so the on flags must read true, false and the first row must be
        // hideDockIcon.
        settings.hideDockIcon = true;
        const PreferencesCard card = PreferencesCard::build({settings, language});
        const auto rows = card.switchRows;
        QCOMPARE(rows.size(), 2);
        QCOMPARE(QStringList({rows[0].title, rows[1].title}), switchTitles);
        // Row ids are the same setting names in both languages.
        QCOMPARE(QStringList({rows[0].id, rows[1].id}), QStringList({"hideDockIcon", "startInMenuBarOnly"}));
        QCOMPARE(QList<bool>({rows[0].isOn, rows[1].isOn}), QList<bool>({true, false}));

        QStringList keys, labels;
        for (const auto &chip : card.shortcutChips) {
            keys << chip.keys;
            labels << chip.label;
        }
        // Keys are identical across languages, and the third chip is a URL rather than a key
        // combination.
        QCOMPARE(keys, QStringList({"Ctrl+Alt+O", "Ctrl+Shift+N", "quillon://newnym"}));
        QCOMPARE(labels, chipLabels);
    }
};

QTEST_GUILESS_MAIN(tst_PreferencesCard)
#include "tst_PreferencesCard.moc"
