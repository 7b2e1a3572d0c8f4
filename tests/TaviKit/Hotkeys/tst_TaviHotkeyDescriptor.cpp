/*
 * Checks that a hotkey descriptor, a key code plus a modifier mask, round-trips through JSON and
 * that fromJson rejects malformed objects. Then checks that the global hotkey manager, with no X11
 * display, refuses every registration and logs each refusal.
 */
#include "TaviKit/Utilities/TaviAppLogger.h"
#include "TaviKit/Hotkeys/TaviGlobalHotkeyManager.h"
#include "TaviKit/Hotkeys/TaviHotkeyDescriptor.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

class TestTaviHotkeyDescriptor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void encodesBothKeys()
    {
        const TaviHotkeyDescriptor descriptor{31, 0x1800};
        // 0x1800 is written as the decimal 6144, and the keys come out in alphabetical order
        // because a JSON object keeps its keys sorted.
        QCOMPARE(QJsonDocument(descriptor.toJson()).toJson(QJsonDocument::Compact),
                 QByteArray("{\"carbonModifiers\":6144,\"keyCode\":31}"));
        QCOMPARE(TaviHotkeyDescriptor::fromJson(descriptor.toJson()), std::optional(descriptor));
        QCOMPARE(TaviHotkeyDescriptor::cmdShiftFlag, 768u);
        QCOMPARE(TaviHotkeyDescriptor::cmdOptionFlag, 2304u);
    }

    // Each row must give nullopt: a missing field, a string, a negative or a fractional key code
    // all fail even when the other field is valid.
    void rejectsIncompleteOrBadObjects_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no modifiers") << QByteArray("{\"keyCode\":31}");
        QTest::newRow("no key code") << QByteArray("{\"carbonModifiers\":768}");
        QTest::newRow("text") << QByteArray("{\"keyCode\":\"31\",\"carbonModifiers\":768}");
        QTest::newRow("negative") << QByteArray("{\"keyCode\":-1,\"carbonModifiers\":768}");
        QTest::newRow("fraction") << QByteArray("{\"keyCode\":31.5,\"carbonModifiers\":768}");
    }
    void rejectsIncompleteOrBadObjects()
    {
        QFETCH(QByteArray, json);
        QCOMPARE(TaviHotkeyDescriptor::fromJson(QJsonDocument::fromJson(json).object()), std::nullopt);
    }

    void withoutX11EveryRegistrationIsRefusedAndLogged()
    {
        // This test runs on the offscreen platform: there is no X11 display.
        QTemporaryDir logs;
        TaviAppLogger logger("Quillon", logs.path(), 1 << 20, 1, nullptr);
        TaviGlobalHotkeyManager manager(&logger);
        QVERIFY(!manager.isAvailable());
        QCOMPARE(manager.registerHotkey({31, 0x1800}, [] {}), std::nullopt);
        QCOMPARE(manager.registerHotkey({35, 0x1800}, [] {}), std::nullopt);
        // Unregistering with nothing registered adds no log entry, so only the two refusals are
        // counted below.
        manager.unregister(1);
        manager.unregisterAll();
        const auto entries = logger.recentEntries(5);
        QCOMPARE(entries.size(), 2);
        // entries[0] is the refusal for key 35, the later of the two, so recentEntries returns the
        // newest entry first.
        QCOMPARE(entries[0].message,
                 QString("Global hotkey (key code 35, modifiers 0x1800) not registered: global hotkeys need an X11 display"));
    }
};

QTEST_MAIN(TestTaviHotkeyDescriptor)
#include "tst_TaviHotkeyDescriptor.moc"
