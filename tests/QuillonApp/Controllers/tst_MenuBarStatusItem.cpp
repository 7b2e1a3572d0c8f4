/*
 * Checks MenuBarStatusItem::build as plain data. From a connection state, an optional compact
 * label, a language and an optional pending-switch text, it yields the tray symbol, an optional
 * tint, a semibold flag, an accessibility description, the label and a tooltip. Each row names its
 * state as a string, which the local state helper resolves. That helper differs from the shared
 * one only for "error", which carries a daemon exit-code message. tooltipTexts covers backtick
 * stripping and the suffix for an exit switch that is still pending.
 */
#include "StudioTestValues.h"

#include "QuillonApp/Controllers/MenuBarStatusItem.h"
#include "QuillonCore/Models/TorExitCountry.h"

#include <QTest>

namespace {

// The shared states, with an error that names the daemon's exit code.
TorConnectionState state(const QString &text)
{
    // Only "error" is replaced here; every other name falls through to the shared helper.
    if (text == QLatin1String("error"))
        return TorConnectionState::makeError(QStringLiteral("Tor daemon exited unexpectedly (code 1)."));
    return StudioTestValues::state(text);
}

} // namespace

// The tray item as a table without a window: symbol, tint, label and tooltip by state.
class tst_MenuBarStatusItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statusItemByState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("symbol");
        // An invalid QColor means the item must have no tint at all.
        QTest::addColumn<QColor>("tint"); // invalid: the idle shield
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("tooltip");
        // Tints are compared through rgb(), so only the red, green and blue bytes need to match,
        // not the exact float components.
        const QColor blue = QColor::fromRgbF(0.36f, 0.77f, 1.0f);
        const QColor green = QColor::fromRgbF(0.24f, 0.90f, 0.66f);
        const QColor red = QColor::fromRgbF(1.0f, 0.39f, 0.49f);
        const QString de = TorExitCountry::find("DE").flag + " DE";
        // An empty label column becomes nullopt, and the tooltip then ends without a " · " suffix.
        QTest::newRow("stopped") << "stopped" << "" << "en" << "shield.lefthalf.filled" << QColor() << "Quillon Idle"
                                 << "Quillon — Disconnected";
        QTest::newRow("missing tor") << "missing" << "" << "en" << "shield.lefthalf.filled" << QColor() << "Quillon Idle"
                                     << "Quillon — Tor Engine Missing";
        // The percentage is in the status line already: the label does not repeat it.
        QTest::newRow("bootstrapping 42") << "boot:42" << "42%" << "en" << "shield.lefthalf.filled" << blue
                                          << "Quillon Connecting" << "Quillon — Connecting 42%";
        // Once connected, the tooltip appends " · " followed by the label, here the DE flag and
        // code.
        QTest::newRow("connected, little traffic") << "connected" << de << "en" << "shield.lefthalf.filled" << green
                                                   << "Quillon Connected" << "Quillon — Protected via Tor · " + de;
        QTest::newRow("connected, Turkish") << "connected" << de << "tr" << "shield.lefthalf.filled" << green
                                            << "Quillon Connected" << "Quillon — Tor ile Korunuyor · " + de;
        QTest::newRow("reconnecting") << "reconnecting" << "…" << "en" << "shield.lefthalf.filled" << blue
                                      << "Quillon Connecting" << "Quillon — Rebuilding Circuit... · …";
        QTest::newRow("error") << "error" << "" << "en" << "exclamationmark.shield.fill" << red << "Quillon Alert"
                               << "Quillon — Error: Tor daemon exited unexpectedly (code 1).";
        // The Turkish status text puts the percent sign first ("%7"), while the label keeps "7%".
        QTest::newRow("bootstrapping, Turkish") << "boot:7" << "7%" << "tr" << "shield.lefthalf.filled" << blue
                                                << "Quillon Connecting" << "Quillon — Bağlanıyor %7 · 7%";
    }

    void statusItemByState()
    {
        QFETCH(QString, state);
        QFETCH(QString, label);
        QFETCH(QString, language);
        QFETCH(QString, symbol);
        QFETCH(QColor, tint);
        QFETCH(QString, description);
        QFETCH(QString, tooltip);
        const TorConnectionState connection = ::state(state);
        // An empty label column is passed as no label at all.
        const MenuBarStatusItem item = MenuBarStatusItem::build(
            connection, label.isEmpty() ? std::nullopt : std::optional<QString>(label), *TaviLanguage::fromRaw(language));
        QCOMPARE(item.symbol, symbol);
        // The tint's presence must match whether the expected color is valid, and only then are
        // the values compared.
        QCOMPARE(item.tint.has_value(), tint.isValid());
        if (tint.isValid())
            QCOMPARE(item.tint->rgb(), tint.rgb());
        // Semibold is expected exactly while the connection is active, so there is no column for
        // it.
        QCOMPARE(item.semibold, connection.isActive());
        QCOMPARE(item.accessibilityDescription, description);
        // The empty column used for nullopt is also what the label must come back as.
        QCOMPARE(item.label, label);
        QCOMPARE(item.tooltip, tooltip);
    }

    // A tooltip draws one font: an error's code spans lose their backticks, not their words; an
    // exit switch on its way is named after the label.
    void tooltipTexts()
    {
        const TorConnectionState missing = TorConnectionState::makeError(
            QStringLiteral("Tor executable was not found. Install it with `sudo apt-get install tor`."));
        // Backticks around the install command are dropped from the tooltip, while the command's
        // words remain.
        QCOMPARE(MenuBarStatusItem::build(missing, std::nullopt, TaviLanguage::en).tooltip,
                 QStringLiteral("Quillon — Error: Tor executable was not found. Install it with sudo apt-get install tor."));
        const QString de = TorExitCountry::find("DE").flag + " DE";
        // The fourth argument, a pending exit switch, follows the label after another " · ".
        QCOMPARE(MenuBarStatusItem::build(TorConnectionState::makeConnected(), de, TaviLanguage::en,
                                          QStringLiteral("Switching the exit to 🇳🇱 Netherlands…"))
                     .tooltip,
                 "Quillon — Protected via Tor · " + de + " · Switching the exit to 🇳🇱 Netherlands…");
    }
};

QTEST_GUILESS_MAIN(tst_MenuBarStatusItem)
#include "tst_MenuBarStatusItem.moc"
