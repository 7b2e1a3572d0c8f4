/*
 * Checks two static functions of PortsCard. parsePortText reads typed text into an optional qint64
 * and checks no port range. build produces a reconnectNote when a running or starting tor uses
 * ports that differ from the saved ones. The reconnectNote rows use default TorSettings, so only
 * the applied SOCKS value decides whether the ports differ.
 */
#include "QuillonApp/Presenters/PortsCard.h"

#include <QTest>

#include <limits>

// The ports card: reading a typed port, and the note that a reconnect applies the saved ports.
class tst_PortsCard : public QObject
{
    Q_OBJECT

private slots:
    void parsePortText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<qint64>("value");
        // Only ASCII digits with at most one leading sign parse. Range is not checked here, so
        // "-5" and both int64 limits succeed.
        QTest::newRow("plain") << "9150" << true << qint64(9150);
        QTest::newRow("plus sign") << "+9300" << true << qint64(9300);
        QTest::newRow("minus sign") << "-5" << true << qint64(-5);
        QTest::newRow("int64 max") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
        QTest::newRow("int64 min") << "-9223372036854775808" << true << std::numeric_limits<qint64>::min();
        QTest::newRow("leading space") << " 9300" << false << qint64(0);
        QTest::newRow("trailing space") << "9300 " << false << qint64(0);
        QTest::newRow("trailing letter") << "9300a" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("sign alone") << "+" << false << qint64(0);
        QTest::newRow("two signs") << "+-5" << false << qint64(0);
        // One past the int64 maximum is refused rather than wrapping.
        QTest::newRow("overflow") << "9223372036854775808" << false << qint64(0);
        // Digits from other scripts are refused even though they are numeric.
        QTest::newRow("non-ASCII digits") << QStringLiteral("٩٣٠٠") << false << qint64(0);
        QTest::newRow("full-width digits") << QStringLiteral("９３００") << false << qint64(0);
    }

    void parsePortText()
    {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        QFETCH(qint64, value);
        const auto parsed = PortsCard::parsePortText(text);
        QCOMPARE(parsed.has_value(), parses);
        if (parses)
            QCOMPARE(*parsed, value);
    }

    void reconnectNote_data()
    {
        QTest::addColumn<TorConnectionState>("state");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<qint64>("appliedSocks");
        QTest::addColumn<TaviLanguage>("language");
        QTest::addColumn<QString>("note"); // empty: none
        const TaviLanguage en = TaviLanguage::en;
        const QString reconnect = QStringLiteral("Reconnect Tor to apply");
        // Applied SOCKS 9250 differs from the SOCKS port of default TorSettings, so the note
        // appears.
        QTest::newRow("connected, ports differ") << TorConnectionState::makeConnected() << true << qint64(9250) << en << reconnect;
        QTest::newRow("bootstrapping, Turkish") << TorConnectionState::makeBootstrapping(40, "x") << true << qint64(9250)
                                                << TaviLanguage(TaviLanguage::tr)
                                                << QStringLiteral("Uygulamak için Tor'u yeniden bağlayın");
        QTest::newRow("reconnecting") << TorConnectionState::makeReconnecting() << true << qint64(9250) << en << reconnect;
        // 9150 matches the default settings here, so no note is shown.
        QTest::newRow("connected, same ports") << TorConnectionState::makeConnected() << true << qint64(9150) << en << QString();
        // With no captured ports there is nothing to compare, so no note.
        QTest::newRow("connected, none captured") << TorConnectionState::makeConnected() << false << qint64(0) << en << QString();
        // Stopped and error states show no note even when the ports differ; only connected,
        // bootstrapping and reconnecting do.
        QTest::newRow("stopped") << TorConnectionState::makeStopped() << true << qint64(9250) << en << QString();
        QTest::newRow("error") << TorConnectionState::makeError("x") << true << qint64(9250) << en << QString();
    }

    void reconnectNote()
    {
        QFETCH(TorConnectionState, state);
        QFETCH(bool, applied);
        QFETCH(qint64, appliedSocks);
        QFETCH(TaviLanguage, language);
        QFETCH(QString, note);
        const std::optional<StudioPorts> appliedPorts =
            applied ? std::optional(StudioPorts{appliedSocks, 9151, 8118, 9153}) : std::nullopt;
        // The braced Inputs are positional: state, settings, applied ports, language.
        const PortsCard card = PortsCard::build({state, TorSettings(), appliedPorts, language});
        QCOMPARE(card.reconnectNote, note);
    }
};

QTEST_GUILESS_MAIN(tst_PortsCard)
#include "tst_PortsCard.moc"
