/*
 * Qt Test suite that builds a TaviAppMenuController from Options and checks the menu bar it
 * produces: the order of the top-level menus, item titles and shortcuts, enabled and hidden state
 * driven by callbacks, language switching, ampersand escaping, routing of edit commands to a
 * focused text field, and the language submenu. The helpers in the anonymous namespace refresh a
 * menu through menuNeedsUpdate, as happens before it opens, then read its visible actions as title
 * and shortcut pairs. The fixture's fields are captured by the callbacks in quillonOptions, so a
 * test changes menu behaviour by writing a field and refreshing. Tests that switch the process
 * language construct a QuillonTestEnvironment first.
 */
#include "QuillonTestEnvironment.h"
#include "TaviKit/Design/Menu/TaviAppMenuController.h"
#include "TaviKit/Localization/TaviText.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <memory>

namespace {
// One visible row of a menu: its title, or "---" for a separator, and its shortcut in portable
// form such as "Ctrl+Shift+Z", or empty.
struct Entry {
    QString title;
    QString shortcut;
};

// The visible entries of a menu, after it was refreshed as before opening, as a user reads them
// (iconText() drops the mnemonic markers Qt would hide: "&&" reads "&").
QList<Entry> entries(TaviAppMenuController &c, QMenu *menu)
{
    // Refreshing first makes the title, enabled and hidden callbacks answer for the current state;
    // the hidden-item test relies on this to see an item appear after its flag flips.
    c.menuNeedsUpdate(menu);
    QList<Entry> list;
    for (QAction *a : menu->actions()) {
        // Hidden actions are skipped, so indexes into the result count visible rows only: in the
        // application menu "Hide Others" and "Show All" are skipped, which puts "Quit Quillon" at
        // index 4.
        if (!a->isVisible())
            continue;
        // PortableText writes the Control modifier as "Ctrl" on every platform, which is why
        // Command shortcuts are expected as "Ctrl+…".
        list << Entry{a->isSeparator() ? QStringLiteral("---") : a->iconText(),
                      a->shortcut().toString(QKeySequence::PortableText)};
    }
    return list;
}

// Titles only, in the same order; the refresh happens inside entries.
QStringList titles(TaviAppMenuController &c, QMenu *menu)
{
    QStringList t;
    for (const Entry &e : entries(c, menu))
        t << e.title;
    return t;
}

// Each top-level action of the main menu carries one bar menu, so the list is in bar order:
// application, optional File, Edit, custom menus, Window.
QList<QMenu *> barMenus(TaviAppMenuController &c)
{
    QList<QMenu *> menus;
    for (QAction *a : c.mainMenu()->actions())
        menus << a->menu();
    return menus;
}

// Matches the raw text(), so a literal '&' has to be searched for in its doubled form; nothing is
// refreshed here, and the result is nullptr when no action matches.
QAction *find(QMenu *menu, const QString &title)
{
    for (QAction *a : menu->actions()) {
        if (a->text() == title)
            return a;
    }
    return nullptr;
}
} // namespace

// Qt Test runs every slot on one instance, so the fields below carry over between tests unless a
// test resets them.
class TestTaviAppMenuController : public QObject
{
    Q_OBJECT

    TaviLanguage m_language = TaviLanguage::en;
    // Read by the isEnabled callbacks of "New Identity" and "Verify Exit".
    bool m_connected = false;
    // Counts runs of the "Connect" action.
    int m_toggles = 0;

    // Options for the "Quillon" program; every callback reads the fixture's fields when called, so
    // later changes to m_language or m_connected show up on the next refresh.
    TaviAppMenuController::Options quillonOptions()
    {
        TaviAppMenuController::Options o;
        o.appName = "Quillon";
        o.language = [this] { return m_language; };
        o.closeWindowKeyEquivalent = "w";
        o.closeWindowModifiers = TaviMenuModifier::Command;
        // Makes a title callback that picks the English or Turkish string from m_language each
        // time it runs; the inner lambda copies en and tr because the outer call's parameters are
        // gone by then.
        auto t = [this](const QString &en, const QString &tr) { return [this, en, tr] { return taviText(en, tr, m_language); }; };
        auto connected = [this] { return m_connected; };
        // A custom menu titled like the program, with six rows counting the divider at index 3, so
        // "Refresh" is entry 5.
        o.customMenus << TaviCustomMenu(
            "Quillon",
            {TaviMenuElement::item({.title = t("Connect", "Bağlan"),
                                    .keyEquivalent = "t",
                                    .modifiers = TaviMenuModifier::Option | TaviMenuModifier::Command,
                                    .action = [this] { ++m_toggles; }}),
             TaviMenuElement::item({.title = t("New Identity", "Yeni Kimlik"),
                                    .keyEquivalent = "n",
                                    .modifiers = TaviMenuModifier::Shift | TaviMenuModifier::Command,
                                    .isEnabled = connected,
                                    .action = [] {}}),
             TaviMenuElement::item({.title = t("Verify Exit", "Çıkışı Doğrula"),
                                    .keyEquivalent = "k",
                                    .modifiers = TaviMenuModifier::Shift | TaviMenuModifier::Command,
                                    .isEnabled = connected,
                                    .action = [] {}}),
             TaviMenuElement::divider(),
             TaviMenuElement::item({.title = t("Open Studio", "Stüdyoyu Aç"),
                                    .keyEquivalent = "s",
                                    .modifiers = TaviMenuModifier::Option | TaviMenuModifier::Command,
                                    .action = [] {}}),
             TaviMenuElement::item({.title = t("Refresh", "Yenile"),
                                    .keyEquivalent = "r",
                                    .modifiers = TaviMenuModifier::Command,
                                    .action = [] {}})});
        return o;
    }

private Q_SLOTS:
    void barLayoutAndShortcuts()
    {
        m_language = TaviLanguage::en;
        TaviAppMenuController c(quillonOptions());
        const auto menus = barMenus(c);
        // No fileMenuItems are given, so there is no File menu: application, Edit, custom and
        // Window.
        QCOMPARE(menus.size(), 4);
        QStringList top;
        for (QMenu *m : menus) {
            // Bar titles come from callbacks too, so each menu is refreshed before its title is
            // read.
            c.menuNeedsUpdate(m);
            top << m->title();
        }
        // The application menu and the custom menu both carry the program name.
        QCOMPARE(top, (QStringList{"Quillon", "Edit", "Quillon", "Window"}));

        const auto app = entries(c, menus[0]);
        QCOMPARE(titles(c, menus[0]), (QStringList{"Send Feedback & Ideas…", "---", "Hide Quillon", "---", "Quit Quillon"}));
        // Index 2 is "Hide Quillon", after the feedback item and a separator.
        QCOMPARE(app[2].shortcut, QString("Ctrl+H"));
        QCOMPARE(app[4].shortcut, QString("Ctrl+Q"));
        // Present in the model, hidden here.
        QVERIFY(TaviAppMenuController::isPlatformHidden(find(menus[0], "Hide Others")));
        QVERIFY(TaviAppMenuController::isPlatformHidden(find(menus[0], "Show All")));

        QCOMPARE(titles(c, menus[1]), (QStringList{"Undo", "Redo", "---", "Cut", "Copy", "Paste", "Select All"}));
        // Redo is Undo's shortcut with Shift added.
        QCOMPARE(entries(c, menus[1])[1].shortcut, QString("Ctrl+Shift+Z"));

        const auto custom = entries(c, menus[2]);
        // Option maps to Alt and Command to Ctrl in portable text.
        QCOMPARE(custom[0].shortcut, QString("Ctrl+Alt+T"));
        QCOMPARE(custom[1].shortcut, QString("Ctrl+Shift+N"));
        QCOMPARE(custom[5].shortcut, QString("Ctrl+R"));
        QCOMPARE(titles(c, menus[3]), (QStringList{"Minimize", "Close Window", "---"}));
        // closeWindowKeyEquivalent "w" with Command gives Ctrl+W.
        QCOMPARE(entries(c, menus[3])[1].shortcut, QString("Ctrl+W"));
    }

    void enabledStateFollowsCallbacks()
    {
        m_language = TaviLanguage::en;
        TaviAppMenuController c(quillonOptions());
        QMenu *custom = barMenus(c)[2];
        m_connected = false;
        c.menuNeedsUpdate(custom);
        QVERIFY(find(custom, "Connect")->isEnabled());
        QVERIFY(!find(custom, "New Identity")->isEnabled());
        // validateMenuItem gives the same answer as the isEnabled callback.
        QVERIFY(!c.validateMenuItem(find(custom, "Verify Exit")));
        m_connected = true;
        // Flipping the flag and refreshing is enough to enable the dependent items.
        c.menuNeedsUpdate(custom);
        QVERIFY(find(custom, "New Identity")->isEnabled());
        // Triggering runs the action once.
        const int before = m_toggles;
        find(custom, "Connect")->trigger();
        QCOMPARE(m_toggles, before + 1);
    }

    void followsALanguageChange()
    {
        QuillonTestEnvironment env;
        m_language = TaviLanguage::en;
        auto options = quillonOptions();
        // Giving a settings handler adds "Settings…" with Ctrl+, at the top of the application
        // menu.
        options.onOpenSettings = [] {};
        TaviAppMenuController c(options);
        const auto menus = barMenus(c);
        QCOMPARE(titles(c, menus[0]).first(), QString("Settings…"));
        QCOMPARE(entries(c, menus[0]).first().shortcut, QString("Ctrl+,"));

        // Set before announcing the change, so the custom callbacks already answer in Turkish when
        // the titles are recomputed.
        m_language = TaviLanguage::tr;
        TaviLanguage::setCurrent(TaviLanguage::tr); // announces the change: the bar titles follow at once
        // Read without menuNeedsUpdate: the announced change alone retitled the bar.
        QCOMPARE(menus[1]->title(), QString("Düzen"));
        QCOMPARE(menus[3]->title(), QString("Pencere"));
        // The application menu keeps the program name whatever the language.
        QCOMPARE(menus[0]->title(), QString("Quillon"));
        QCOMPARE(titles(c, menus[0]), (QStringList{"Ayarlar…", "---", "Geri Bildirim & Fikir Gönder…", "---",
                                                   "Quillon Uygulamasını Gizle", "---", "Quillon Uygulamasından Çık"}));
        QCOMPARE(titles(c, menus[1]), (QStringList{"Geri Al", "Yinele", "---", "Kes", "Kopyala", "Yapıştır", "Tümünü Seç"}));
        QCOMPARE(titles(c, menus[2]).first(), QString("Bağlan"));
        // Restored so the tests that follow start in English.
        m_language = TaviLanguage::en;
    }

    // An '&' meant literally is doubled wherever a title goes in (items, submenus, top-level
    // titles, refreshes), so Qt takes none as a mnemonic marker.
    void ampersandsShowAsWritten()
    {
        m_language = TaviLanguage::en;
        auto options = quillonOptions();
        options.customMenus = {TaviCustomMenu(
            [] { return QStringLiteral("Tor & Exit"); },
            {TaviMenuElement::item({.title = [] { return QStringLiteral("Verify Exit IP & DNS"); }, .action = [] {}}),
             TaviMenuElement::submenu([] { return QStringLiteral("Bridges & Logs"); },
                                      [] { return QList<TaviMenuElement>{TaviMenuElement::item(
                                               {.title = [] { return QStringLiteral("A & B"); }, .action = [] {}})}; })})};
        TaviAppMenuController c(options);
        const auto menus = barMenus(c);
        // The stored text is doubled, so find needs "&&", while iconText shows the single '&' a
        // user sees.
        QCOMPARE(find(menus[0], "Send Feedback && Ideas…")->iconText(), QString("Send Feedback & Ideas…"));
        QMenu *custom = menus[2];
        c.menuNeedsUpdate(custom);
        // A title from the caller's top-level callback is doubled as well.
        QCOMPARE(custom->title(), QString("Tor && Exit"));
        QCOMPARE(custom->actions().at(0)->text(), QString("Verify Exit IP && DNS"));
        QMenu *submenu = custom->actions().at(1)->menu();
        QCOMPARE(custom->actions().at(1)->text(), QString("Bridges && Logs"));
        // The submenu's contents come from its own callback, so they are read after refreshing it.
        c.menuNeedsUpdate(submenu);
        QCOMPARE(submenu->actions().at(0)->text(), QString("A && B"));
        // Each '&' becomes "&&": "a && b &" has three, which turn into "a &&&& b &&".
        QCOMPARE(taviMenuLabel("a && b &"), QString("a &&&& b &&"));
    }

    // A caller whose own menu carries the program's name titles the application menu by what
    // it holds, in its language.
    void applicationMenuTitledByTheCaller()
    {
        QuillonTestEnvironment env;
        m_language = TaviLanguage::en;
        auto options = quillonOptions();
        options.appMenuTitle = [this] { return taviText("Application", "Uygulama", m_language); };
        TaviAppMenuController c(options);
        const auto menus = barMenus(c);
        QStringList top;
        for (QMenu *m : menus)
            top << m->title();
        // Only the application menu takes the caller's title; the custom menu still shows
        // "Quillon".
        QCOMPARE(top, (QStringList{"Application", "Edit", "Quillon", "Window"}));
        // The quit item still names the program, not the menu's title.
        QCOMPARE(titles(c, menus[0]).last(), QString("Quit Quillon"));

        m_language = TaviLanguage::tr;
        TaviLanguage::setCurrent(TaviLanguage::tr);
        // The application menu title is re-read from the caller's callback when the language
        // changes.
        QCOMPARE(menus[0]->title(), QString("Uygulama"));
        m_language = TaviLanguage::en;
    }

    void hiddenItemsAndDividers()
    {
        // Captured by reference in both the item's and the divider's callbacks, so one assignment
        // shows or hides both.
        bool hidden = true;
        TaviAppMenuController::Options o;
        o.appName = "Tool";
        o.language = [] { return TaviLanguage::en; };
        o.fileMenuItems << TaviMenuElement::item({.title = [] { return QString("Export"); },
                                                  .modifiers = TaviMenuModifier::Command,
                                                  .isEnabled = [] { return true; },
                                                  .isHidden = [&hidden] { return hidden; },
                                                  .action = [] {}})
                        << TaviMenuElement::divider([&hidden] { return hidden; })
                        << TaviMenuElement::item({.title = [] { return QString("Print"); },
                                                  .modifiers = TaviMenuModifier::Shift,
                                                  .action = [] {}});
        TaviAppMenuController c(o);
        QMenu *file = barMenus(c)[1];
        QCOMPARE(file->title(), QString("File"));
        // Export and its divider are hidden, leaving only Print.
        QCOMPARE(titles(c, file), QStringList{"Print"});
        // A hidden item fails validation even though its isEnabled callback returns true.
        QVERIFY(!c.validateMenuItem(find(file, "Export")));
        QVERIFY(find(file, "Print")->shortcut().isEmpty()); // no key: modifiers ignored
        hidden = false;
        // titles refreshes the menu, so flipping the flag is all it takes.
        QCOMPARE(titles(c, file), (QStringList{"Export", "---", "Print"}));
        QVERIFY(c.validateMenuItem(find(file, "Export")));
    }

    void editingTextDisablesFlaggedItemsAndRoutesEditCommands()
    {
        int undos = 0;
        int duplicates = 0;
        TaviAppMenuController::Options o;
        o.appName = "Tool";
        o.language = [] { return TaviLanguage::en; };
        TaviEditMenuOverrides overrides;
        overrides.undo = [&undos] { ++undos; };
        // With no text field focused the override decides, so Undo starts disabled.
        overrides.canUndo = [] { return false; };
        overrides.duplicate = [&duplicates] { ++duplicates; };
        o.editOverrides = overrides;
        o.customMenus << TaviCustomMenu("Tools", {TaviMenuElement::item({.title = [] { return QString("Rename"); },
                                                                          .keyEquivalent = "e",
                                                                          .modifiers = TaviMenuModifier::Command,
                                                                          .skipWhenEditingText = true,
                                                                          .action = [] {}})});
        TaviAppMenuController c(o);
        QMenu *edit = barMenus(c)[1];
        QMenu *tools = barMenus(c)[2];
        // Setting a duplicate override adds a "Duplicate" row between Paste and Select All.
        QCOMPARE(titles(c, edit), (QStringList{"Undo", "Redo", "---", "Cut", "Copy", "Paste", "Duplicate", "Select All"}));
        QVERIFY(!find(edit, "Undo")->isEnabled());
        QVERIFY(find(tools, "Rename")->isEnabled());

        // Held in a unique_ptr so the field can be destroyed partway through, taking focus away.
        auto holder = std::make_unique<QLineEdit>();
        QLineEdit &field = *holder;
        field.show();
        QApplication::setActiveWindow(&field);
        field.setFocus();
        // Activation and focus arrive through the event loop, so QTRY_VERIFY polls until the
        // controller sees the field.
        QTRY_VERIFY(TaviAppMenuController::isTextInputFocused());
        field.setText("one");
        field.selectAll();
        // Replacing the selection leaves an undo step in the field, which is what enables Undo
        // below.
        field.insert("two");
        c.menuNeedsUpdate(edit);
        c.menuNeedsUpdate(tools);
        // Enabled although canUndo returns false: the focused field's undo state wins.
        QVERIFY(find(edit, "Undo")->isEnabled());
        // skipWhenEditingText disables Rename while a text field has focus.
        QVERIFY(!find(tools, "Rename")->isEnabled());
        find(edit, "Undo")->trigger(); // goes to the text field, not the override
        QCOMPARE(field.text(), QString("one"));
        QCOMPARE(undos, 0);
        find(edit, "Duplicate")->trigger(); // always the caller's
        QCOMPARE(duplicates, 1);

        // Deleting the field drops text focus, which must re-enable Rename.
        holder.reset();
        QTRY_VERIFY(!TaviAppMenuController::isTextInputFocused());
        c.menuNeedsUpdate(tools);
        QVERIFY(find(tools, "Rename")->isEnabled());
    }

    void closeWindowWithoutKey()
    {
        TaviAppMenuController::Options o;
        o.appName = "Tool";
        o.language = [] { return TaviLanguage::en; };
        // Modifiers without a key equivalent give no shortcut.
        o.closeWindowModifiers = TaviMenuModifier::Command;
        TaviAppMenuController c(o);
        QMenu *window = barMenus(c).last();
        QVERIFY(find(window, "Close Window")->shortcut().isEmpty());
        QCOMPARE(barMenus(c).size(), 3); // no File menu without File items
    }

    void languageSubmenuMarksOneEntry()
    {
        QuillonTestEnvironment env;
        TaviLanguage chosen = TaviLanguage::en;
        TaviAppMenuController::Options o;
        o.appName = "Tool";
        // Both the controller's language and the submenu's selection follow
        // TaviLanguage::current().
        o.language = [] { return TaviLanguage::current(); };
        o.customMenus << TaviCustomMenu("View", {TaviMenuElement::languageSubmenu([] { return TaviLanguage::current(); },
                                                                                  [&chosen](TaviLanguage l) { chosen = l; })});
        TaviAppMenuController c(o);
        QMenu *view = barMenus(c)[2];
        QMenu *language = view->actions().first()->menu();
        QVERIFY(language);
        c.menuNeedsUpdate(language);
        QCOMPARE(language->title(), QString("Language"));
        // Collects the entries that start with a check mark (U+2713), the sign of the selected
        // language.
        auto marked = [&] {
            QStringList m;
            for (QAction *a : language->actions())
                if (a->text().startsWith(QChar(0x2713)))
                    m << a->text();
            return m;
        };
        QCOMPARE(language->actions().size(), 39); // system, divider, 37 languages
        QCOMPARE(marked().size(), 1);
        // Under a fresh environment the system entry is the one marked.
        QVERIFY(marked().first().startsWith(QString::fromUtf8("✓ System Language (")));

        // Triggering a language entry calls the selection callback with that language.
        find(language, "Deutsch (German)")->trigger();
        QCOMPARE(chosen, TaviLanguage(TaviLanguage::de));
        c.menuNeedsUpdate(language); // rebuilt: the old entries and bindings are gone
        QCOMPARE(marked(), QStringList{QString::fromUtf8("✓ Deutsch (German)")});

        // Choosing the system language keeps "system" stored.
        language->actions().first()->trigger();
        // The first entry is the system one; choosing it stores "system" rather than a concrete
        // language code.
        QCOMPARE(TaviLanguage::storedPreferenceCode(), QString("system"));
        c.menuNeedsUpdate(language);
        QCOMPARE(marked().size(), 1);
        QVERIFY(marked().first().contains("System Language"));
    }
};

// QTEST_MAIN creates the QApplication that the menus and the QLineEdit need, then runs every
// private slot in order.
QTEST_MAIN(TestTaviAppMenuController)
#include "tst_TaviAppMenuController.moc"
