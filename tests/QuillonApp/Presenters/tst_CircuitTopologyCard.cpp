/*
 * Tests that CircuitTopologyCard::build turns its Inputs (tor state, language, circuits, selected
 * circuit, hop countries, settings, ports and exit switch) into the card's display fields. The
 * data-driven topology test flattens the chips and the three relay cards into compact strings with
 * the helpers below. It also renders arrowActive as a string of 0s and 1s and compares everything
 * against each row. The two plain tests check the local node, the flags, the captions and the
 * pending-exit text.
 */
#include "StudioPresenterFixtures.h"

#include "QuillonApp/Presenters/CircuitTopologyCard.h"

#include <QTest>

using namespace StudioPresenterFixtures;

namespace {

// "Role:name:fingerprint line:country" per relay card, unlit cards without country.
QString relayText(const CircuitTopologyCard::RelayCard &card)
{
    // Gives "Guard:G1:$G1X0000000…": the role label, the relay name and the fingerprint line,
    // separated by colons.
    QString text = card.roleLabel + QLatin1Char(':') + card.name + QLatin1Char(':') + card.fingerprintLine;
    // The country segment is added only when showsHopCountry is set, so an awaiting slot reads
    // "Guard:Awaiting circuit:—" with nothing after the dash.
    if (card.showsHopCountry)
        text += QLatin1Char(':') + card.hopCountryFlag + card.hopCountryCode;
    return text;
}

// Each chip becomes "idText label", with a trailing star when it is selected, and chips are joined
// by '|', as in "#1 E1*|#2 E2". No chips gives an empty string, which the rows write as "".
QString chipsText(const CircuitTopologyCard &card)
{
    QStringList parts;
    for (const CircuitTopologyCard::Chip &chip : card.chips)
        parts << chip.idText + QLatin1Char(' ') + chip.label + (chip.selected ? QStringLiteral("*") : QString());
    return parts.join(QLatin1Char('|'));
}

} // namespace

// The circuit map's topology card: the circuit chips, the three relay cards and the arrows.
class tst_CircuitTopologyCard : public QObject
{
    Q_OBJECT

private slots:
    void topology_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QList<TorCircuit>>("circuits");
        // An empty string leaves Inputs.selectedCircuitID at its default instead of setting it.
        QTest::addColumn<QString>("selected"); // empty: none
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("chips");
        QTest::addColumn<QStringList>("relays"); // guard, middle, exit
        // One character per arrowActive entry in order, '1' for lit; "101" means the middle arrow
        // is dark.
        QTest::addColumn<QString>("arrows");
        QTest::addColumn<bool>("rotate");

        // Ten BUILT circuits are more than the chips show, so rows expect a count of 10 but chips
        // only up to #8.
        QList<TorCircuit> ten;
        for (int i = 1; i <= 10; ++i)
            ten << circuit(QString::number(i), QStringLiteral("BUILT"),
                           QStringLiteral("gG%1 mM%1 eE%1").arg(i));
        // With no selection, the first chip carries the star.
        const QString eightChips = QStringLiteral("#1 E1*|#2 E2|#3 E3|#4 E4|#5 E5|#6 E6|#7 E7|#8 E8");
        const QStringList firstRelays{QStringLiteral("Guard:G1:$G1X0000000…:🇩🇪DE"),
                                      QStringLiteral("Middle:M1:$M1X0000000…:🏳️??"),
                                      QStringLiteral("Exit:E1:$E1X0000000…:🇸🇪SE")};
        const QStringList awaiting{QStringLiteral("Guard:Awaiting circuit:—"), QStringLiteral("Middle:Awaiting circuit:—"),
                                   QStringLiteral("Exit:Awaiting circuit:—")};

        // Stopped with no circuits lights no arrow and disables rotate. The connected row below
        // lights only the first arrow and enables rotate.
        QTest::newRow("no circuits, stopped") << "stopped" << false << QList<TorCircuit>{} << "" << "" << "" << awaiting
                                              << "000" << false;
        QTest::newRow("no circuits, connected") << "connected" << false << QList<TorCircuit>{} << "" << "" << ""
                                                << awaiting << "100" << true;
        QTest::newRow("ten built: count 10, eight chips")
            << "connected" << false << ten << "" << "10 built circuits" << eightChips << firstRelays << "111" << true;
        QTest::newRow("ten built tr") << "connected" << true << ten << "" << "10 aktif devre" << eightChips
                                      << QStringList{QStringLiteral("Giriş (Guard):G1:$G1X0000000…:🇩🇪DE"),
                                                     QStringLiteral("Orta (Relay):M1:$M1X0000000…:🏳️??"),
                                                     QStringLiteral("Çıkış (Exit):E1:$E1X0000000…:🇸🇪SE")}
                                      << "111" << true;
        QTest::newRow("chip click selects the fifth")
            << "connected" << false << ten << "5" << "10 built circuits"
            << "#1 E1|#2 E2|#3 E3|#4 E4|#5 E5*|#6 E6|#7 E7|#8 E8"
            << QStringList{QStringLiteral("Guard:G5:$G5X0000000…:🏳️??"), QStringLiteral("Middle:M5:$M5X0000000…:🏳️??"),
                           QStringLiteral("Exit:E5:$E5X0000000…:🏳️??")}
            << "111" << true;
        // Circuit 10 has no chip among the eight, yet it is still drawn. Its longer name leaves
        // one fewer padding zero before the ellipsis: "$G10X000000…".
        QTest::newRow("selection beyond the chips draws, no chip lit")
            << "connected" << false << ten << "10" << "10 built circuits" << "#1 E1|#2 E2|#3 E3|#4 E4|#5 E5|#6 E6|#7 E7|#8 E8"
            << QStringList{QStringLiteral("Guard:G10:$G10X000000…:🏳️??"), QStringLiteral("Middle:M10:$M10X000000…:🏳️??"),
                           QStringLiteral("Exit:E10:$E10X000000…:🏳️??")}
            << "111" << true;
        // Id "77" matches no circuit, so the card draws the first circuit and stars its chip.
        QTest::newRow("gone selection falls back")
            << "connected" << false << ten << "77" << "10 built circuits" << eightChips << firstRelays << "111" << true;
        // The LAUNCHED circuit is not counted, and with one built circuit no chips are shown.
        QTest::newRow("one built: no chips")
            << "connected" << false << QList<TorCircuit>{circuit("1", "BUILT", "gG1 mM1 eE1"), circuit("2", "LAUNCHED", "gG2")}
            << "" << "1 built circuits" << "" << firstRelays << "111" << true;
        // A path without a middle hop leaves the middle slot awaiting and its arrow dark, giving
        // "101".
        QTest::newRow("guard and exit only")
            << "connected" << false << QList<TorCircuit>{circuit("1", "BUILT", "gG1 eE1")} << "" << "1 built circuits" << ""
            << QStringList{firstRelays[0], QStringLiteral("Middle:Awaiting circuit:—"), firstRelays[2]} << "101" << true;
        // The state is given in lower case ("built") and still counts. The guard slot takes the
        // first hop X1.
        QTest::newRow("no guard role: first hop in the guard slot")
            << "connected" << false << QList<TorCircuit>{circuit("1", "built", "mX1 mM1 eE1")} << "" << "1 built circuits"
            << "" << QStringList{QStringLiteral("Guard:X1:$X1X0000000…:🏳️??"), QStringLiteral("Middle:X1:$X1X0000000…:🏳️??"),
                                 firstRelays[2]}
            << "111" << true;
        // A circuit without an exit is labelled by its purpose. A circuit with an exit is labelled
        // by the exit name E2, whatever its purpose.
        QTest::newRow("no exit: purpose on the chip, exit unlit")
            << "connected" << false
            << QList<TorCircuit>{circuit("1", "BUILT", "gG1 mM1", QStringLiteral("HS_CLIENT_INTRO")),
                                 circuit("2", "BUILT", "gG2 mM2 eE2", QStringLiteral("CONFLUX_LINKED"))}
            << "1" << "2 built circuits" << "#1 HS_CLIENT_INTRO*|#2 E2"
            << QStringList{firstRelays[0], firstRelays[1], QStringLiteral("Exit:Awaiting circuit:—")} << "110" << true;
        // A circuit built without a purpose reads "GENEL" in Turkish, while the unknown purpose
        // NEW_KIND is shown as given.
        QTest::newRow("no exit tr: the purpose in Turkish")
            << "connected" << true
            << QList<TorCircuit>{circuit("1", "BUILT", "gG1 mM1"), circuit("2", "BUILT", "gG2 mM2", QStringLiteral("NEW_KIND"))}
            << "" << "2 aktif devre" << "#1 GENEL*|#2 NEW_KIND"
            << QStringList{QStringLiteral("Giriş (Guard):G1:$G1X0000000…:🇩🇪DE"),
                           QStringLiteral("Orta (Relay):M1:$M1X0000000…:🏳️??"), QStringLiteral("Çıkış (Exit):Devre bekleniyor:—")}
            << "110" << true;
        // Reconnecting still draws the circuits and counts them, but the first arrow is dark and
        // rotate is disabled.
        QTest::newRow("reconnecting keeps the drawn circuit")
            << "reconnecting" << false << ten.mid(0, 2) << "" << "2 built circuits" << "#1 E1*|#2 E2" << firstRelays
            << "011" << false;
    }

    void topology()
    {
        QFETCH(QString, state);
        QFETCH(bool, turkish);
        QFETCH(QList<TorCircuit>, circuits);
        QFETCH(QString, selected);
        QFETCH(QStringList, relays);

        CircuitTopologyCard::Inputs in;
        in.state = StudioPresenterFixtures::state(state);
        in.language = language(turkish);
        in.circuits = circuits;
        // Only a non-empty selection is set, so rows with "" test the unselected path.
        if (!selected.isEmpty())
            in.selectedCircuitID = selected;
        // Keys as the control port gave them: bare, upper case; codes as tor answers them.
        in.hopCountries = {{QStringLiteral("G1X").leftJustified(40, QLatin1Char('0')), QStringLiteral("de")},
                           {QStringLiteral("$E1X").leftJustified(41, QLatin1Char('0')), QStringLiteral("SE")},
                           {QStringLiteral("M1X").leftJustified(40, QLatin1Char('0')), QStringLiteral("??")}};
        // Padding with '0' makes the keys 40 characters, and 41 for "$E1X", which leaves 40 after
        // the dollar sign. Only G1, E1 and M1 have countries.
        const CircuitTopologyCard card = CircuitTopologyCard::build(in);

        // The count is compared only when showsCount is set, so rows expecting "" expect a hidden
        // count.
        QTEST(card.showsCount ? card.countText : QString(), "count");
        QTEST(chipsText(card), "chips");
        // showsChips must agree with whether any chip was built; the one-circuit rows expect none.
        QCOMPARE(card.showsChips, !card.chips.isEmpty());
        QCOMPARE((QStringList{relayText(card.guardCard), relayText(card.middleCard), relayText(card.exitCard)}), relays);
        QString arrows;
        for (bool lit : card.arrowActive)
            arrows += lit ? QLatin1Char('1') : QLatin1Char('0');
        QTEST(arrows, "arrows");
        QTEST(card.rotateEnabled, "rotate");
        // Each chip's idText must be '#' followed by its circuitID.
        for (const CircuitTopologyCard::Chip &chip : card.chips)
            QCOMPARE(chip.idText, QLatin1Char('#') + chip.circuitID);
    }

    void topologyNodesAndFlags()
    {
        // With default Inputs and no state set, the address comes from settings.socksPort (9250),
        // not the applied 9150.
        CircuitTopologyCard::Inputs in;
        in.settings.socksPort = 9250;
        in.appliedPorts = StudioPorts{.socksPort = 9150, .httpBridgePort = 8118};
        CircuitTopologyCard card = CircuitTopologyCard::build(in);
        QCOMPARE(card.localNode.title, QStringLiteral("This Computer"));
        QCOMPARE(card.localNode.address, QStringLiteral("127.0.0.1:9250")); // not active: the settings
        QCOMPARE(card.localNode.cipherLine, QStringLiteral("3x AES-CTR Onion"));
        // With no exit country in the settings, the exit card shows 🌐, and the guard card never
        // carries a chosen-exit flag.
        QCOMPARE(card.exitCard.chosenExitFlag, QStringLiteral("🌐"));
        QVERIFY(card.guardCard.chosenExitFlag.isEmpty());
        QCOMPARE(card.title, QStringLiteral("Live 3-Hop Onion Circuit Map"));
        QCOMPARE(card.rotateTitle, QStringLiteral("Rotate Circuit (NEWNYM)"));

        // The second build is connected and Turkish. The unrecognised exit code "ZZ" yields the
        // white flag 🏳️.
        in.state = state(QStringLiteral("connected"));
        in.language = TaviLanguage::tr;
        in.settings.exitCountryCode = QStringLiteral("ZZ");
        in.circuits = {circuit("1", "BUILT", "gA mB eC"), circuit("2", "BUILT", "gD mE eF")};
        card = CircuitTopologyCard::build(in);
        QCOMPARE(card.localNode.address, QStringLiteral("127.0.0.1:9150")); // active: the applied port
        QCOMPARE(card.localNode.title, QStringLiteral("Bu Bilgisayar"));
        QCOMPARE(card.localNode.cipherLine, QStringLiteral("3 Katman Şifreli"));
        QCOMPARE(card.exitCard.chosenExitFlag, QStringLiteral("🏳️"));
        QCOMPARE(card.chipsCaption, QStringLiteral("Aktif Devreler — incelemek için seçin"));
        QCOMPARE(card.rotateTitle, QStringLiteral("Devreyi Yenile (NEWNYM)"));
    }

    // The exit slot shows a choice tor has not confirmed yet as pending: its flag, and the switch.
    void exitSlotWhileAnExitSwitchIsOnItsWay()
    {
        // The exit switch is given as the pair NL, DE. The pending text names Netherlands, and
        // only the exit card carries it.
        CircuitTopologyCard::Inputs in;
        in.state = state(QStringLiteral("connected"));
        in.settings.exitCountryCode = QStringLiteral("NL");
        in.exitSwitch = StudioExitSwitch{QStringLiteral("NL"), QStringLiteral("DE")};
        CircuitTopologyCard card = CircuitTopologyCard::build(in);
        QCOMPARE(card.exitCard.chosenExitFlag, QStringLiteral("🇳🇱"));
        QCOMPARE(card.exitCard.chosenExitPendingText, QStringLiteral("Switching the exit to 🇳🇱 Netherlands…"));
        QVERIFY(card.guardCard.chosenExitPendingText.isEmpty());
        // Once exitSwitch is cleared, the same inputs give no pending text.
        in.exitSwitch.reset();
        QVERIFY(CircuitTopologyCard::build(in).exitCard.chosenExitPendingText.isEmpty());
    }
};

// The tests only build value structs, so a GUI-less main is enough.
QTEST_GUILESS_MAIN(tst_CircuitTopologyCard)
#include "tst_CircuitTopologyCard.moc"
