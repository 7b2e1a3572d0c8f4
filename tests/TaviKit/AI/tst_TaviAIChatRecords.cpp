// The chat client's value types: providers with their raw values, names and defaults, the
// configuration with its JSON form, and the texts of the client's errors.
#include "QuillonTestEnvironment.h"
#include "TaviKit/AI/TaviAIClientError.h"
#include "TaviKit/AI/TaviAIConfig.h"
#include "TaviKit/AI/TaviAIProvider.h"
#include "TaviKit/Credits/TaviCreditsEndpoints.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace {

// Read once when the file's statics are set up, so every expected name and error text below embeds
// the same host that the code under test puts into provider names and error texts.
const QString kHost = TaviCreditsEndpoints::defaultPortalHost();

QString decodeSummary(const QByteArray &json)
{
    try {
        const TaviAIConfig config = TaviAIConfig::decode(json);
        return config.provider.rawValue() + QLatin1Char('|') + config.endpointURL + QLatin1Char('|') + config.model;
    } catch (const TaviAIDecodingError &e) {
        return QStringLiteral("json ") + e.codingPath();
    }
}

} // namespace

class tst_TaviAIChatRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The environment object is kept in m_environment, so it lasts for every test function,
        // not just this slot.
        m_environment = std::make_unique<QuillonTestEnvironment>();
        // With the variable unset, the gateway's default endpoint comes from TaviCreditsEndpoints
        // rather than from whatever the shell left behind. defaults() relies on this when it
        // compares against defaultGatewayURL().
        qunsetenv("BRIMSTEAD_API_URL");
    }
    // displayNames and errorTexts switch to Turkish part-way through. Going back to English after
    // every function keeps that choice from leaking into the next test.
    void cleanup() { TaviLanguage::setCurrent(TaviLanguage::en); }

    void rawValues_data()
    {
        QTest::addColumn<QString>("raw");
        // Rows with -1 must not parse. Together they show that fromRaw matches exactly: a
        // different letter case, a leading blank and the empty string all give no provider.
        QTest::addColumn<int>("provider"); // -1: none
        QTest::newRow("ollamaLocal") << "ollamaLocal" << int(TaviAIProvider::ollamaLocal);
        QTest::newRow("openAI") << "openAI" << int(TaviAIProvider::openAI);
        QTest::newRow("brimsteadCredits") << "brimsteadCredits" << int(TaviAIProvider::brimsteadCredits);
        QTest::newRow("letter case differs") << "OpenAI" << -1;
        QTest::newRow("padded") << " openAI" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void rawValues()
    {
        QFETCH(QString, raw);
        QFETCH(int, provider);
        const std::optional<TaviAIProvider> parsed = TaviAIProvider::fromRaw(raw);
        // Reading the enum through int lets one column hold both real providers and the -1 marker
        // for "no provider".
        QCOMPARE(parsed ? int(parsed->value()) : -1, provider);
        if (parsed) {
            // For every provider that parses, the id, the JSON value and the hash all agree with
            // the raw string it came from. For example, qHash of openAI equals qHash of "openAI".
            QCOMPARE(parsed->id(), raw);
            QCOMPARE(parsed->toJson(), QJsonValue(raw));
            QCOMPARE(qHash(*parsed), qHash(raw));
        }
    }

    void allCasesInOrder()
    {
        // allCases has a fixed order and a fixed count of three; anything iterating it sees
        // ollamaLocal first and brimsteadCredits last.
        QCOMPARE(TaviAIProvider::allCases(), (QList<TaviAIProvider>{TaviAIProvider::ollamaLocal, TaviAIProvider::openAI,
                                                                   TaviAIProvider::brimsteadCredits}));
    }

    void displayNames()
    {
        // Set explicitly, because displayName() with no argument follows whichever language is
        // current.
        TaviLanguage::setCurrent(TaviLanguage::en);
        QCOMPARE(TaviAIProvider(TaviAIProvider::ollamaLocal).displayName(), QStringLiteral("Local Ollama (100% Offline)"));
        // The brimsteadCredits name is the only one here that embeds kHost, in parentheses. It
        // does so in both languages, and the host itself is never translated.
        QCOMPARE(TaviAIProvider(TaviAIProvider::brimsteadCredits).displayName(),
                 QStringLiteral("Brimstead Credits (") + kHost + QStringLiteral(")"));
        TaviLanguage::setCurrent(TaviLanguage::tr);
        QCOMPARE(TaviAIProvider(TaviAIProvider::openAI).displayName(), QStringLiteral("OpenAI Uyumlu (Kendi Anahtarın)"));
        QCOMPARE(TaviAIProvider(TaviAIProvider::brimsteadCredits).displayName(),
                 QStringLiteral("Brimstead Kredisi (") + kHost + QStringLiteral(")"));
    }

    void defaults()
    {
        const TaviAIConfig ollama = TaviAIConfig::make(TaviAIProvider::ollamaLocal);
        QCOMPARE(ollama.endpointURL, QStringLiteral("http://127.0.0.1:11434/api/chat"));
        QCOMPARE(ollama.model, QStringLiteral("llama3.2"));
        QCOMPARE(TaviAIConfig::make(TaviAIProvider::openAI).model, QStringLiteral("gpt-4o-mini"));
        QVERIFY(TaviAIConfig::make(TaviAIProvider::openAI).endpointURL.startsWith(QLatin1String("https://")));
        QVERIFY(TaviAIConfig::make(TaviAIProvider::openAI).endpointURL.endsWith(QLatin1String("/v1/chat/completions")));

        const TaviAIProvider gateway = TaviAIProvider::brimsteadCredits;
        QCOMPARE(gateway.defaultModel(), QStringLiteral("brimstead-auto"));
        // The gateway default is the gateway base URL with "/v1/ai/chat/completions" appended,
        // evaluated while BRIMSTEAD_API_URL is unset.
        QCOMPARE(gateway.defaultEndpoint(), TaviCreditsEndpoints::defaultGatewayURL() + "/v1/ai/chat/completions");
        // Read anew on every access, the base without its trailing "/".
        qputenv("BRIMSTEAD_API_URL", "http://127.0.0.1:4321/");
        QCOMPARE(gateway.defaultEndpoint(), QStringLiteral("http://127.0.0.1:4321/v1/ai/chat/completions"));
        // make() without an endpoint takes the same live default, so it also picks up the
        // variable.
        QCOMPARE(TaviAIConfig::make(gateway).endpointURL, QStringLiteral("http://127.0.0.1:4321/v1/ai/chat/completions"));
        // Unset again so that later code sees the plain default.
        qunsetenv("BRIMSTEAD_API_URL");

        // Given values are kept as they are.
        const TaviAIConfig given = TaviAIConfig::make(TaviAIProvider::ollamaLocal, QString(), QStringLiteral("  "));
        // An empty endpoint is kept as it is, and so is a blank model of two spaces. Neither is
        // trimmed nor replaced by the provider's default.
        QCOMPARE(given.endpointURL, QString());
        QCOMPARE(given.model, QStringLiteral("  "));
    }

    void configJson_data()
    {
        // Each row pairs a JSON document with the summary decodeSummary should produce. Error rows
        // name the member at which decoding stopped.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("decoded");
        // The escaped "\/" in the endpoint decodes to a plain "/", which the summary shows.
        QTest::newRow("complete") << QByteArray(R"({"provider":"openAI","endpointURL":"https:\/\/x.test/v1","model":"g"})")
                                  << "openAI|https://x.test/v1|g";
        // Unknown members such as apiKey are ignored, and empty strings are accepted for both the
        // endpoint and the model.
        QTest::newRow("other members ignored")
            << QByteArray(R"({"provider":"ollamaLocal","endpointURL":"","model":"","apiKey":"k"})") << "ollamaLocal||";
        // A missing model and a null model fail the same way, at "model".
        QTest::newRow("model missing") << QByteArray(R"({"provider":"openAI","endpointURL":"u"})") << "json model";
        QTest::newRow("model null") << QByteArray(R"({"provider":"openAI","endpointURL":"u","model":null})")
                                    << "json model";
        QTest::newRow("endpoint a number") << QByteArray(R"({"provider":"openAI","endpointURL":1,"model":"m"})")
                                           << "json endpointURL";
        // The provider is matched as strictly as fromRaw: "OpenAI" with a capital O fails at
        // "provider".
        QTest::newRow("provider names none") << QByteArray(R"({"provider":"OpenAI","endpointURL":"u","model":"m"})")
                                             << "json provider";
        // A top-level array fails with an empty coding path, because no member was reached.
        QTest::newRow("not an object") << QByteArray("[1]") << "json ";
    }
    void configJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, decoded);
        QCOMPARE(decodeSummary(json), decoded);
    }

    void configEncodesItsThreeKeys()
    {
        // The extra member is dropped on decode, so toJson writes exactly the three keys provider,
        // endpointURL and model.
        const TaviAIConfig config =
            TaviAIConfig::decode(R"({"provider":"brimsteadCredits","endpointURL":"e","model":"m","extra":true})");
        QCOMPARE(QJsonDocument::fromJson(config.toJson()).object(),
                 QJsonDocument::fromJson(R"({"provider":"brimsteadCredits","endpointURL":"e","model":"m"})").object());
        // Decoding what toJson wrote gives back an equal config. The next line shows equality also
        // looks at the model, since "m2" alone makes the configs differ.
        QCOMPARE(TaviAIConfig::decode(config.toJson()), config);
        QVERIFY(config != TaviAIConfig::make(TaviAIProvider::brimsteadCredits, QStringLiteral("e"), QStringLiteral("m2")));
    }

    void errorTexts_data()
    {
        QTest::addColumn<TaviAIClientError>("error");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("turkish");
        // Tails shared by both budget rows. The app name goes in front and an optional detail goes
        // after, as "(detail)", in either language.
        const QString enBudgetTail = QStringLiteral(" reached its Brimstead credit spending limit. Increase or remove the "
                                                    "limit from the Credits menu or ")
                                     + kHost + "/en/usage, or switch to your own API key / local Ollama.";
        const QString trBudgetTail = QStringLiteral(" için belirlediğiniz Brimstead kredi harcama limitine ulaşıldı. Üst "
                                                    "çubuktaki Kredi menüsünden veya ")
                                     + kHost
                                     + "/kullanim sayfasından limiti artırabilir ya da kendi API anahtarınıza / yerel "
                                       "Ollama'ya geçebilirsiniz.";
        const QString enCredits = QStringLiteral("Insufficient Brimstead Credits. Top up at ") + kHost
                                  + "/en/credits or switch to your own API key / local Ollama.";
        const QString trCredits = QStringLiteral("Brimstead Krediniz yetersiz. ") + kHost
                                  + "/kredi üzerinden kredi yükleyebilir veya kendi API anahtarınıza / yerel Ollama'ya "
                                    "geçebilirsiniz.";
        QTest::newRow("budget, blank app")
            << TaviAIClientError::appBudgetExceeded(QStringLiteral(" \n "), std::nullopt) << "This app" + enBudgetTail
            << "Bu uygulama" + trBudgetTail;
        QTest::newRow("budget, padded app and detail")
            << TaviAIClientError::appBudgetExceeded(QStringLiteral("  Quillon "), QStringLiteral(" daily cap\n"))
            << "Quillon" + enBudgetTail + " (daily cap)" << "Quillon" + trBudgetTail + " (daily cap)";
        // A blank detail is left out entirely; no empty parentheses are added.
        QTest::newRow("credits, blank detail") << TaviAIClientError::insufficientCredits(QStringLiteral("   "))
                                               << enCredits << trCredits;
        QTest::newRow("credits, detail") << TaviAIClientError::insufficientCredits(QStringLiteral("0 left"))
                                         << enCredits + " (0 left)" << trCredits + " (0 left)";
        // An HTTP error is "HTTP <status>: " followed by the message exactly as given. An empty
        // message leaves the trailing blank, and " slow " keeps its own blanks, giving two spaces
        // after the colon.
        QTest::newRow("HTTP 500, empty") << TaviAIClientError::httpError(500, QString()) << "HTTP 500: " << "HTTP 500: ";
        QTest::newRow("HTTP message kept whole") << TaviAIClientError::httpError(429, QStringLiteral(" slow ")) << "HTTP 429:  slow "
                                                 << "HTTP 429:  slow ";
        // The provider's own message is appended without change, untranslated.
        QTest::newRow("error inside a streamed answer") << TaviAIClientError::providerError(QStringLiteral("rate_limited"))
                                                        << "The provider reported an error: rate_limited"
                                                        << "Sağlayıcı bir hata bildirdi: rate_limited";
        QTest::newRow("invalid endpoint") << TaviAIClientError::invalidEndpoint() << "Invalid AI endpoint URL."
                                          << "Geçersiz AI uç noktası adresi.";
        QTest::newRow("missing key") << TaviAIClientError::missingAPIKey()
                                     << "API key or Brimstead credit token is required for this provider."
                                     << "Bu sağlayıcı için API anahtarı veya Brimstead kredi jetonu gereklidir.";
        QTest::newRow("empty response") << TaviAIClientError::emptyResponse() << "Provider returned an empty response."
                                        << "Sağlayıcı boş yanıt döndürdü.";
    }
    void errorTexts()
    {
        QFETCH(TaviAIClientError, error);
        QFETCH(QString, english);
        QFETCH(QString, turkish);
        // description() with an explicit language ignores the current one.
        QCOMPARE(error.description(TaviLanguage::en), english);
        QCOMPARE(error.description(TaviLanguage::tr), turkish);
        // what() always gives the English text as UTF-8, whatever language is current.
        QCOMPARE(QString::fromUtf8(error.what()), english);
        TaviLanguage::setCurrent(TaviLanguage::tr);
        // Without an argument, description() follows the current language, which cleanup() resets
        // afterwards.
        QCOMPARE(error.description(), turkish);
    }

    void errorEquality()
    {
        // Leaving out the detail is the same as passing std::nullopt, but an empty QString is a
        // detail of its own and compares unequal.
        QCOMPARE(TaviAIClientError::insufficientCredits(), TaviAIClientError::insufficientCredits(std::nullopt));
        QVERIFY(!(TaviAIClientError::insufficientCredits() == TaviAIClientError::insufficientCredits(QString())));
        // Two HTTP errors with the same message differ when their status codes differ.
        QVERIFY(!(TaviAIClientError::httpError(500, "a") == TaviAIClientError::httpError(501, "a")));
    }

private:
    std::unique_ptr<QuillonTestEnvironment> m_environment;
};

QTEST_GUILESS_MAIN(tst_TaviAIChatRecords)
#include "tst_TaviAIChatRecords.moc"
