/*
 * Checks TorURLCommand::parse against a table of URLs. Each row pairs a URL with the command it
 * should yield, or with an empty optional when parse must reject it.
 */
#include "QuillonCore/Engine/TorURLCommand.h"

#include <QTest>

// Lets the optional be a QTest column and a QFETCH type. QCOMPARE on it relies on TorURLCommand's
// own equality.
Q_DECLARE_METATYPE(std::optional<TorURLCommand>)

class TestTorURLCommand : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<std::optional<TorURLCommand>>("expected");
        using C = TorURLCommand;
        // An empty optional: rows that use it expect parse to reject the URL.
        const std::optional<C> none;
        QTest::newRow("connect") << "quillon://connect" << std::optional(C::connect());
        // The verb is accepted in the opaque form ("quillon:connect") and in the path form with
        // slashes around it, as well as in the host.
        QTest::newRow("opaque") << "quillon:connect" << std::optional(C::connect());
        QTest::newRow("path form") << "quillon:///connect/" << std::optional(C::connect());
        QTest::newRow("start") << "quillon://start" << std::optional(C::connect());
        QTest::newRow("stop") << "quillon://stop" << std::optional(C::disconnect());
        QTest::newRow("any case") << "QUILLON://Toggle" << std::optional(C::toggle());
        QTest::newRow("rotate") << "quillon://rotate" << std::optional(C::newIdentity());
        // Only the first part counts as the verb, so the trailing "/extra" does not stop
        // "new-identity" from giving newIdentity.
        QTest::newRow("host decides") << "quillon://new-identity/extra" << std::optional(C::newIdentity());
        QTest::newRow("empty verb") << "quillon://" << std::optional(C::open());
        QTest::newRow("empty path") << "quillon:///" << std::optional(C::open());
        QTest::newRow("studio") << "quillon://studio" << std::optional(C::open());
        // The "code" item's name is matched in any letter case and its value is upper-cased. The
        // "exit" verb also gives a country command.
        QTest::newRow("country") << "quillon://country?code=de" << std::optional(C::country("DE"));
        QTest::newRow("exit auto") << "quillon://exit?CODE=auto" << std::optional(C::country("AUTO"));
        // "%20nl%20" decodes to " nl ", which is trimmed to "NL". The other query item, "lang", is
        // ignored.
        QTest::newRow("trimmed after decoding") << "quillon://country?lang=en&code=%20nl%20"
                                                << std::optional(C::country("NL"));
        QTest::newRow("first code wins") << "quillon://country?code=de&code=fr" << std::optional(C::country("DE"));
        // Rejected rows: country with no code or an empty one, "DEU", an unknown verb, and a
        // scheme other than quillon.
        QTest::newRow("no query") << "quillon://country" << none;
        QTest::newRow("empty code") << "quillon://country?code=" << none;
        QTest::newRow("three letters") << "quillon://country?code=DEU" << none;
        QTest::newRow("unknown verb") << "quillon://settings" << none;
        QTest::newRow("other scheme") << "https://connect" << none;
    }
    void parse()
    {
        QFETCH(QString, url);
        QFETCH(std::optional<TorURLCommand>, expected);
        // Compares the whole optional, so an empty result only matches an empty expectation.
        QCOMPARE(TorURLCommand::parse(QUrl(url)), expected);
    }
};

QTEST_GUILESS_MAIN(TestTorURLCommand)
#include "tst_TorURLCommand.moc"
