// Runs under xvfb-run: real key grabs on a real X server, pressed with xdotool.
#include "TaviKit/Utilities/TaviAppLogger.h"
#include "TaviKit/Hotkeys/TaviGlobalHotkeyManager.h"
#include "TaviKit/Utilities/TaviProcessRunner.h"

#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {

// Descriptor key codes for the keys the tests press with xdotool; kControlOption is the descriptor
// modifier value the rows pair with ctrl+alt.
constexpr quint32 kO = 31, kP = 35, kL = 37, kU = 32, kK = 40, kF5 = 96, kSpace = 49;
constexpr quint32 kControlOption = 0x1800;

void press(const QString &keys)
{
    // Each space-separated chord is pressed in turn, 20 ms apart; a nonzero xdotool exit code
    // fails the test.
    const auto result = TaviProcessRunner::run("/usr/bin/xdotool", QStringList{"key", "--delay", "20"} + keys.split(' '));
    QCOMPARE(result.exitCode, 0);
}

// A second X client, standing for another program that holds a shortcut.
class OtherClient
{
public:
    // A separate connection to the same display, so its grabs compete with the manager's grabs the
    // way another program's would.
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~OtherClient() { xcb_disconnect(m_connection); }

    bool grab(xcb_keysym_t keysym, quint16 modifiers)
    {
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_connection);
        // Uses the first keycode the server maps to the keysym.
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym);
        const xcb_keycode_t code = codes[0];
        free(codes);
        xcb_key_symbols_free(symbols);
        // The checked request plus xcb_request_check waits for the server's answer. A key grab
        // fails when another client already holds the combination, so grab returns true only when
        // no error came back.
        xcb_generic_error_t *error = xcb_request_check(
            m_connection, xcb_grab_key_checked(m_connection, 0, m_root, modifiers, code, XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC));
        free(error);
        return error == nullptr;
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root;
};

} // namespace

class TestTaviGlobalHotkeyManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A fresh logger each test, writing into the one folder m_logs, which lives as long as the
    // test object.
    void init() { m_logger = std::make_unique<TaviAppLogger>("Quillon", m_logs.path(), 1 << 20, 1, nullptr); }
    // Clearing after each test keeps recentEntries limited to the current test's warnings.
    void cleanup() { m_logger->clear(); }

    void pressRunsItsActionOnTheMainThread_data()
    {
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<quint32>("modifiers");
        QTest::addColumn<QString>("keys");
        QTest::newRow("control option O") << kO << kControlOption << "ctrl+alt+o";
        // Num Lock is switched on around the chord and off again, so the grab must also match when
        // the lock modifier is set.
        QTest::newRow("with Num Lock on") << kO << kControlOption << "Num_Lock ctrl+alt+o Num_Lock";
        QTest::newRow("command shift K") << kK << TaviHotkeyDescriptor::cmdShiftFlag << "super+shift+k";
        QTest::newRow("command option F5") << kF5 << TaviHotkeyDescriptor::cmdOptionFlag << "super+alt+F5";
        QTest::newRow("shift space") << kSpace << TaviHotkeyDescriptor::shiftFlag << "shift+space";
    }
    void pressRunsItsActionOnTheMainThread()
    {
        QFETCH(quint32, keyCode);
        QFETCH(quint32, modifiers);
        QFETCH(QString, keys);
        TaviGlobalHotkeyManager manager(m_logger.get());
        QVERIFY(manager.isAvailable());
        int runs = 0;
        QThread *thread = nullptr;
        // The first registration on a new manager gets id 1.
        QCOMPARE(manager.registerHotkey({keyCode, modifiers}, [&] {
            ++runs;
            thread = QThread::currentThread();
        }), std::optional<quint32>(1));
        press(keys);
        QTRY_COMPARE(runs, 1);
        // The action must run on the thread that runs the test.
        QCOMPARE(thread, QThread::currentThread());
    }

    void refusalsUseUpTheirIdAndAreLogged()
    {
        // Holding ctrl+alt+u in another client before the manager starts makes the U registration
        // fail.
        OtherClient other;
        QVERIFY(other.grab('u', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
        TaviGlobalHotkeyManager manager(m_logger.get());
        int runs = 0;
        // Ids advance even on refusal. O gets 1; the refused U, the duplicate O and key 52 use up
        // 2, 3 and 4, so P gets 5.
        QCOMPARE(manager.registerHotkey({kO, kControlOption}, [] {}), std::optional<quint32>(1));
        QCOMPARE(manager.registerHotkey({kU, kControlOption}, [] {}), std::nullopt);
        QCOMPARE(manager.registerHotkey({kO, kControlOption}, [] {}), std::nullopt);
        QCOMPARE(manager.registerHotkey({52, kControlOption}, [] {}), std::nullopt); // no such key
        QCOMPARE(manager.registerHotkey({kP, kControlOption}, [&] { ++runs; }), std::optional<quint32>(5));
        press("ctrl+alt+p");
        QTRY_COMPARE(runs, 1);

        const auto entries = m_logger->recentEntries(10);
        // One warning per refusal, all under "hotkey". The last of the recent entries is the U
        // refusal, the one that names another program.
        QCOMPARE(entries.size(), 3);
        for (const auto &entry : entries) {
            QCOMPARE(entry.category, QString("hotkey"));
            QCOMPARE(entry.level, TaviLogLevel(TaviLogLevel::warn));
        }
        QVERIFY(entries.last().message.contains("another program holds the key combination"));
    }

    void unregisteredShortcutsRunNothing()
    {
        TaviGlobalHotkeyManager manager(m_logger.get());
        int o = 0, p = 0, l = 0;
        QCOMPARE(manager.registerHotkey({kO, kControlOption}, [&] { ++o; }), std::optional<quint32>(1));
        // Its action unregisters O: an O press already queued must not run either.
        QCOMPARE(manager.registerHotkey({kP, kControlOption}, [&] {
            ++p;
            manager.unregister(1);
        }), std::optional<quint32>(2));
        manager.unregister(4711); // never handed out: nothing happens

        press("ctrl+alt+p ctrl+alt+o");
        QTRY_COMPARE(p, 1);
        // unregisterAll also drops P, so the later P press runs nothing and p stays 1.
        manager.unregisterAll();
        // O can be registered again; the numbering goes on.
        int again = 0;
        QCOMPARE(manager.registerHotkey({kO, kControlOption}, [&] { ++again; }), std::optional<quint32>(3));
        QCOMPARE(manager.registerHotkey({kL, kControlOption}, [&] { ++l; }), std::optional<quint32>(4));
        press("ctrl+alt+p ctrl+alt+o ctrl+alt+l");
        // X delivers in order: once L has run, the earlier presses were handled.
        QTRY_COMPARE(l, 1);
        QCOMPARE(again, 1);
        // The first O action was unregistered by P's action before its own press was handled, so
        // it never ran; only the new O action ran, once.
        QCOMPARE(o, 0);
        QCOMPARE(p, 1);
    }

    void destroyingTheManagerReleasesItsGrabs()
    {
        {
            TaviGlobalHotkeyManager manager(m_logger.get());
            QVERIFY(manager.registerHotkey({kO, kControlOption}, [] {}).has_value());
            OtherClient other;
            // While the manager holds ctrl+alt+o, another client cannot grab it.
            QVERIFY(!other.grab('o', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
        }
        OtherClient other;
        // The manager was destroyed at the end of the block, so its grab is gone and this grab
        // succeeds.
        QVERIFY(other.grab('o', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
    }

private:
    QTemporaryDir m_logs;
    std::unique_ptr<TaviAppLogger> m_logger;
};

QTEST_MAIN(TestTaviGlobalHotkeyManager)
#include "tst_TaviGlobalHotkeyManager.moc"
