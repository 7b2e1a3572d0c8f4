/*
 * Checks PortEditorState, which holds the editable text of the four port fields. A form is synced
 * from settings, each field's text is replaced, and submission() validates the texts against the
 * current settings and a language. It returns either new settings or an error text. formSyncsOnce
 * covers syncIfNeeded: it copies the settings into the fields only on the first call, so later
 * setting changes do not overwrite edits.
 */
#include "StudioPresenterFixtures.h"

#include "QuillonApp/Presenters/PortEditorState.h"
#include "QuillonApp/Presenters/PortsCard.h"

#include <QTest>

using namespace StudioPresenterFixtures;

using PortField = PortsCard::PortField;

// The port fields as typed: what a save sends or why it is refused, and syncing from the settings.
class tst_PortEditorState : public QObject
{
    Q_OBJECT

private slots:
    void submission_data()
    {
        // Texts are in SOCKS, Control, HTTP Bridge, DNS order, matching the PortField value used
        // as the index.
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<TaviLanguage>("language");
        QTest::addColumn<QList<qint64>>("saved"); // empty: rejected
        QTest::addColumn<QString>("error");
        const TaviLanguage en = TaviLanguage::en;
        // A leading plus is accepted, but a leading space makes the text invalid.
        QTest::newRow("plus sign saves") << QStringList{"+9300", "9151", "8118", "9153"} << en
                                         << QList<qint64>{9300, 9151, 8118, 9153} << QString();
        QTest::newRow("leading space") << QStringList{" 9300", "9151", "8118", "9153"} << en << QList<qint64>{}
                                       << "Invalid SOCKS port ' 9300'. Enter a whole number between 1024 and 65535.";
        QTest::newRow("letter") << QStringList{"9150", "9300a", "8118", "9153"} << en << QList<qint64>{}
                                << "Invalid Control port '9300a'. Enter a whole number between 1024 and 65535.";
        QTest::newRow("empty") << QStringList{"9150", "9151", "8118", ""} << en << QList<qint64>{}
                               << "Invalid DNS port ''. Enter a whole number between 1024 and 65535.";
        QTest::newRow("overflow, Turkish")
            << QStringList{"9150", "9151", "99999999999999999999", "9153"} << TaviLanguage(TaviLanguage::tr)
            << QList<qint64>{}
            << QStringLiteral("Geçersiz HTTP Bridge portu '99999999999999999999'. 1024 ile 65535 arasında bir tam sayı girin.");
        // Validation stops at the first bad field in field order. Control 'x' is reported and the
        // empty HTTP field is not mentioned.
        QTest::newRow("first bad field named") << QStringList{"9150", "x", "", "9153"} << en << QList<qint64>{}
                                               << "Invalid Control port 'x'. Enter a whole number between 1024 and 65535.";
        // "-5" reads as a number, so the out-of-range message is used rather than the not-a-number
        // one.
        QTest::newRow("minus five is a bad control port")
            << QStringList{"9150", "-5", "8118", "9153"} << en << QList<qint64>{}
            << "Invalid Control port '-5'. Choose a port between 1024 and 65535.";
        QTest::newRow("DNS 80") << QStringList{"9150", "9151", "8118", "80"} << en << QList<qint64>{}
                                << "Invalid DNS port '80'. Choose a port between 1024 and 65535.";
        // A repeated value is named once, even when three fields share it.
        QTest::newRow("duplicate listed once")
            << QStringList{"9150", "9150", "8118", "9153"} << en << QList<qint64>{}
            << "Conflicting ports detected (9150). SOCKS, Control, HTTP Bridge, and DNS ports must be unique.";
        QTest::newRow("three equal, Turkish")
            << QStringList{"9150", "9150", "9150", "9153"} << TaviLanguage(TaviLanguage::tr) << QList<qint64>{}
            << QStringLiteral("Çakışan portlar tespit edildi (9150). SOCKS, Control, HTTP Köprüsü ve DNS portları benzersiz olmalıdır.");
    }

    void submission()
    {
        QFETCH(QStringList, texts);
        QFETCH(TaviLanguage, language);
        QFETCH(QList<qint64>, saved);
        QFETCH(QString, error);

        TorSettings current;
        // Non-port settings are set so the test can check that a valid submission keeps them.
        current.exitCountryCode = QStringLiteral("DE");
        current.bridgeMode = TorBridgeMode::snowflake;
        PortEditorState form;
        // Syncing first gives the form a known start; every field is then overwritten with the
        // row's text.
        form.sync(current);
        for (const PortField field : PortsCard::portFields)
            form.setText(field, texts.at(qsizetype(field)));

        const PortsCard::PortSubmission result = form.submission(current, language);
        QCOMPARE(result.errorText, error);
        QCOMPARE(result.isValid(), !saved.isEmpty());
        if (result.isValid()) {
            // A valid result must equal the typed ports applied onto current, so only the port
            // fields change.
            QCOMPARE(*result.settings, (StudioPorts{saved[0], saved[1], saved[2], saved[3]}.appliedTo(current)));
            QCOMPARE(result.settings->exitCountryCode, QStringLiteral("DE"));
        }
        // The texts stay as typed either way.
        QCOMPARE(form.socksPortText, texts[0]);
        QCOMPARE(form.dnsPortText, texts[3]);
    }

    void formSyncsOnce()
    {
        PortEditorState form;
        // Before any sync, the SOCKS text starts at "9150".
        QCOMPARE(form.socksPortText, QStringLiteral("9150"));
        QVERIFY(!form.synced);

        // The first syncIfNeeded copies all four ports and returns true.
        QVERIFY(form.syncIfNeeded(withPorts(9250, 9251, 8218, 9253)));
        QCOMPARE(QStringList({form.socksPortText, form.controlPortText, form.httpBridgePortText, form.dnsPortText}),
                 QStringList({"9250", "9251", "8218", "9253"}));
        QVERIFY(form.synced);

        // An unsaved edit survives a later change of the settings.
        form.setText(PortField::socks, QStringLiteral("93"));
        // Once synced, it returns false and leaves both the edited and the untouched fields as
        // they were.
        QVERIFY(!form.syncIfNeeded(withPorts(9350, 9351, 8318, 9353)));
        QCOMPARE(form.socksPortText, QStringLiteral("93"));
        QCOMPARE(form.controlPortText, QStringLiteral("9251"));
    }
};

QTEST_GUILESS_MAIN(tst_PortEditorState)
#include "tst_PortEditorState.moc"
