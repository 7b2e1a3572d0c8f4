/*
 * Tests the language type: per-language constants, the set and orders of its cases, matching of
 * locale tags, and resolving of preferred lists and the POSIX locale variables. It also covers the
 * preference stored under defaultsKey, change announcements through TaviLanguageNotifier, JSON
 * reading and selection equality. Each test starts with LANG set to Croatian, so anything that
 * follows the system resolves to hr.
 */
#include "QuillonTestEnvironment.h"
#include "TaviKit/Localization/TaviLanguage.h"
#include "TaviKit/Platform/TaviUserDefaults.h"

#include <QJsonValue>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(std::optional<TaviLanguage>)

namespace {

// The system's preferred languages come from the POSIX locale variables.
void setSystemLanguages(const QByteArray &language, const QByteArray &lang)
{
    // LC_ALL and LC_MESSAGES are cleared so that only LANGUAGE and LANG decide what the test sets.
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qputenv("LANGUAGE", language);
    qputenv("LANG", lang);
}

} // namespace

class TestTaviLanguage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { setSystemLanguages("", "hr_HR.UTF-8"); }

    void perLanguageConstants_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shortCode");
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("displayName");
        // In these rows a name is the native name with the English one in parentheses, or English
        // alone for en; only pt-PT and zh-Hant have a fallback parent.
        QTest::newRow("en") << "en" << "EN" << false << "" << "English";
        QTest::newRow("tr") << "tr" << "TR" << false << "" << "Türkçe (Turkish)";
        QTest::newRow("ar") << "ar" << "AR" << true << "" << "العربية (Arabic)";
        QTest::newRow("fa") << "fa" << "FA" << true << "" << "فارسی (Persian)";
        QTest::newRow("he") << "he" << "HE" << true << "" << "עברית (Hebrew)";
        QTest::newRow("id") << "id" << "ID" << false << "" << "Bahasa Indonesia (Indonesian)";
        QTest::newRow("pt-BR") << "pt-BR" << "PT" << false << "" << "Português (Brasil) (Portuguese (Brazil))";
        QTest::newRow("pt-PT") << "pt-PT" << "PT-PT" << false << "pt-BR" << "Português (Portugal) (Portuguese (Portugal))";
        QTest::newRow("zh-Hans") << "zh-Hans" << "ZH" << false << "" << "简体中文 (Chinese (Simplified))";
        QTest::newRow("zh-Hant") << "zh-Hant" << "ZH-TW" << false << "zh-Hans" << "繁體中文 (Chinese (Traditional))";
    }

    void perLanguageConstants()
    {
        QFETCH(QString, code);
        QFETCH(QString, shortCode);
        QFETCH(bool, rtl);
        QFETCH(QString, parent);
        QFETCH(QString, displayName);
        const std::optional<TaviLanguage> language = TaviLanguage::fromRaw(code);
        QVERIFY(language);
        QCOMPARE(language->rawValue(), code);
        QCOMPARE(language->identifier(), code);
        QCOMPARE(language->shortCode(), shortCode);
        QCOMPARE(language->isRTL(), rtl);
        QCOMPARE(language->fallbackParent() ? language->fallbackParent()->rawValue() : QString(), parent);
        QCOMPARE(language->displayName(), displayName);
    }

    void caseSetAndOrders()
    {
        const QList<TaviLanguage> all = TaviLanguage::allCases();
        // There are 37 languages, listed by strictly rising raw code, and fromRaw finds each one
        // again; three of them are right to left.
        QCOMPARE(all.size(), 37);
        int rtl = 0;
        for (int i = 0; i < all.size(); ++i) {
            QCOMPARE(TaviLanguage::fromRaw(all[i].rawValue()), std::optional<TaviLanguage>(all[i]));
            if (i > 0)
                QVERIFY(all[i - 1].rawValue() < all[i].rawValue());
            rtl += all[i].isRTL() ? 1 : 0;
        }
        QCOMPARE(rtl, 3);
        // fromRaw matches the exact raw code, case and separator included; match is the lenient
        // form.
        QVERIFY(!TaviLanguage::fromRaw("DE"));
        QVERIFY(!TaviLanguage::fromRaw("pt-br"));

        QStringList sorted;
        for (TaviLanguage language : TaviLanguage::sortedCases())
            sorted << language.rawValue();
        // The expected order follows the English names, so zh-Hans (Chinese) comes after ca, and
        // de (German) after fr.
        QCOMPARE(sorted.join(','), QStringLiteral("ar,az,bg,ca,zh-Hans,zh-Hant,hr,cs,da,nl,en,fi,fr,de,el,he,hi,hu,id,"
                                                  "it,ja,ko,ms,nb,fa,pl,pt-BR,pt-PT,ro,ru,sk,es,sv,th,tr,uk,vi"));
    }

    void matchesTags_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("expected"); // empty: none
        QTest::newRow("en-US") << "en-US" << "en";
        QTest::newRow("PT_br") << "PT_br" << "pt-BR";
        QTest::newRow("ZH-hant") << "ZH-hant" << "zh-Hant";
        // A bare zh means Simplified. Traditional is chosen for the Hant script or a TW, HK or MO
        // region, and the region wins over a Hans script, as in zh-Hans-HK.
        QTest::newRow("zh") << "zh" << "zh-Hans";
        QTest::newRow("zh-TW") << "zh-TW" << "zh-Hant";
        QTest::newRow("zh-HK") << "zh-HK" << "zh-Hant";
        QTest::newRow("zh-MO") << "zh-MO" << "zh-Hant";
        QTest::newRow("zh-Hant-CN") << "zh-Hant-CN" << "zh-Hant";
        QTest::newRow("zh-Hans-HK") << "zh-Hans-HK" << "zh-Hant";
        QTest::newRow("zh-CN") << "zh-CN" << "zh-Hans";
        // A bare pt, or any region other than PT, maps to pt-BR.
        QTest::newRow("pt") << "pt" << "pt-BR";
        QTest::newRow("pt-AO") << "pt-AO" << "pt-BR";
        QTest::newRow("pt_pt") << "pt_pt" << "pt-PT";
        // nn and no map to nb, iw to he, and in to id.
        QTest::newRow("nn-NO") << "nn-NO" << "nb";
        QTest::newRow("no") << "no" << "nb";
        QTest::newRow("iw-IL") << "iw-IL" << "he";
        QTest::newRow("in-ID") << "in-ID" << "id";
        // Separators, case, surrounding whitespace and a leading hyphen are tolerated; an
        // unsupported language such as sr gives no match.
        QTest::newRow("-de") << "-de" << "de";
        QTest::newRow("blanks") << "  de_CH\n" << "de";
        QTest::newRow("Turkish I") << "TR" << "tr";
        QTest::newRow("sr-Latn") << "sr-Latn" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blank") << "  " << "";
    }

    void matchesTags()
    {
        QFETCH(QString, tag);
        QFETCH(QString, expected);
        const std::optional<TaviLanguage> matched = TaviLanguage::match(tag);
        QCOMPARE(matched ? matched->rawValue() : QString(), expected);
    }

    void resolvesPreferredLists()
    {
        // The first tag that matches wins, so sr-Latn-RS is skipped; an empty or wholly unmatched
        // list falls back to en.
        QCOMPARE(TaviLanguage::resolve({"sr-Latn-RS", "hr-HR"}), TaviLanguage(TaviLanguage::hr));
        QCOMPARE(TaviLanguage::resolve({}), TaviLanguage(TaviLanguage::en));
        QCOMPARE(TaviLanguage::resolve({"xx", "yy"}), TaviLanguage(TaviLanguage::en));

        setSystemLanguages("sr_RS:de_AT", "fr_FR.UTF-8");
        // LANGUAGE is split at colons and comes before LANG, whose .UTF-8 suffix is dropped; sr_RS
        // matches nothing, so de_AT decides.
        QCOMPARE(TaviLanguage::systemPreferredLanguages(), QStringList({"sr_RS", "de_AT", "fr_FR"}));
        QCOMPARE(TaviLanguage::systemResolved(), TaviLanguage(TaviLanguage::de));
        setSystemLanguages("", "C");
        // The C locale names no language, so resolving falls back to en.
        QCOMPARE(TaviLanguage::systemResolved(), TaviLanguage(TaviLanguage::en));
    }

    void resolvesStoredPreference_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("following");
        // No value, an empty string or System follow the system (hr here). Any other string is an
        // explicit choice after trimming and case folding, and an unknown code stays explicit but
        // resolves to the system language.
        QTest::newRow("nothing") << QVariant() << "hr" << true;
        QTest::newRow("empty") << QVariant("") << "hr" << true;
        QTest::newRow("system") << QVariant("System") << "hr" << true;
        QTest::newRow("blanks") << QVariant(" de \n") << "de" << false;
        QTest::newRow("upper") << QVariant("DE") << "de" << false;
        QTest::newRow("pt_pt") << QVariant("pt_pt") << "pt-PT" << false;
        QTest::newRow("unknown") << QVariant("xx") << "hr" << false;
    }

    void resolvesStoredPreference()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        QFETCH(bool, following);
        QuillonTestEnvironment env;
        if (stored.isValid())
            TaviUserDefaults::setValue(TaviLanguage::defaultsKey, stored);
        QCOMPARE(TaviLanguage::current().rawValue(), expected);
        QCOMPARE(TaviLanguage::isFollowingSystem(), following);
        QCOMPARE(TaviLanguageSelection::current().kind(),
                 following ? TaviLanguageSelection::System : TaviLanguageSelection::Explicit);
        QCOMPARE(TaviLanguageSelection::current().resolvedLanguage().rawValue(), expected);
        // Reading never rewrites what is stored.
        QCOMPARE(TaviUserDefaults::value(TaviLanguage::defaultsKey), stored);
    }

    void setCurrentStoresAndAnnounces()
    {
        QuillonTestEnvironment env;
        QSignalSpy spy(TaviLanguageNotifier::instance(), &TaviLanguageNotifier::languageDidChange);
        // setCurrent both stores the raw code and announces the new language once.
        TaviLanguage::setCurrent(TaviLanguage::de);
        QCOMPARE(TaviUserDefaults::string(TaviLanguage::defaultsKey), QStringLiteral("de"));
        QCOMPARE(TaviLanguage::current(), TaviLanguage(TaviLanguage::de));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<TaviLanguage>(), TaviLanguage(TaviLanguage::de));

        TaviLanguage::setFollowSystem();
        // setFollowSystem stores the lowercase word system and announces the language it now
        // resolves to, hr.
        QCOMPARE(TaviLanguage::storedPreferenceCode(), QStringLiteral("system"));
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(1).at(0).value<TaviLanguage>(), TaviLanguage(TaviLanguage::hr));
    }

    void followSystemSuppressesWritesInsideItsBody()
    {
        QuillonTestEnvironment env;
        TaviUserDefaults::setValue(TaviLanguage::defaultsKey, "fr");
        QSignalSpy spy(TaviLanguageNotifier::instance(), &TaviLanguageNotifier::languageDidChange);
        // applyFollowSystem stores system, announces hr, then runs the body. A setCurrent inside
        // the body still announces but does not store, and a nested call announces hr again.
        TaviLanguage::applyFollowSystem([] {
            TaviLanguage::setCurrent(TaviLanguage::ja);
            TaviLanguage::applyFollowSystem([] { TaviLanguage::setCurrent(TaviLanguage::ko); });
            // This call comes after the nested body has returned and is still not stored, so the
            // inner call must not end the outer suppression.
            TaviLanguage::setCurrent(TaviLanguage::it);
        });
        QCOMPARE(TaviLanguage::storedPreferenceCode(), QStringLiteral("system"));
        QStringList announced;
        for (const QList<QVariant> &args : spy)
            announced << args.at(0).value<TaviLanguage>().rawValue();
        QCOMPARE(announced, QStringList({"hr", "ja", "hr", "ko", "it"}));

        // Once the body is done, setCurrent stores again.
        TaviLanguage::setCurrent(TaviLanguage::ja);
        QCOMPARE(TaviLanguage::storedPreferenceCode(), QStringLiteral("ja"));
    }

    void readsJsonLeniently_data()
    {
        QTest::addColumn<QJsonValue>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("code") << QJsonValue("de") << "de";
        QTest::newRow("System") << QJsonValue("System") << "hr";
        // Anything but a string naming a language reads as the system language, hr here: System, a
        // number and null included.
        QTest::newRow("number") << QJsonValue(42) << "hr";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "hr";
        QTest::newRow("pt_PT") << QJsonValue("pt_PT") << "pt-PT";
        QTest::newRow("unknown") << QJsonValue("xx") << "hr";
    }

    void readsJsonLeniently()
    {
        QFETCH(QJsonValue, json);
        QFETCH(QString, expected);
        QCOMPARE(TaviLanguage::fromJson(json).rawValue(), expected);
        // toJson writes the raw code as a string.
        QCOMPARE(TaviLanguage(TaviLanguage::zhHant).toJson(), QJsonValue("zh-Hant"));
    }

    void selectionsCompareAndHash()
    {
        const auto de = TaviLanguageSelection::explicitLanguage(TaviLanguage::de);
        QVERIFY(de == TaviLanguageSelection::explicitLanguage(TaviLanguage::de));
        QVERIFY(!(de == TaviLanguageSelection::explicitLanguage(TaviLanguage::fr)));
        QVERIFY(!(de == TaviLanguageSelection::system()));
        QVERIFY(TaviLanguageSelection::system() == TaviLanguageSelection::system());
        // Equal selections hash alike, and a language hashes like its raw code string.
        QCOMPARE(qHash(de), qHash(TaviLanguageSelection::explicitLanguage(TaviLanguage::de)));
        QCOMPARE(qHash(TaviLanguage(TaviLanguage::de)), qHash(QStringLiteral("de")));
    }
};

QTEST_GUILESS_MAIN(TestTaviLanguage)
#include "tst_TaviLanguage.moc"
