#pragma once

#include "TaviKit/Localization/TaviLanguage.h"

#include <QFlags>
#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

// Modifier keys as the menus name them. Command is Ctrl on Linux, Option is Alt.
enum class TaviMenuModifier { None = 0, Command = 1, Option = 2, Shift = 4, Control = 8 };
Q_DECLARE_FLAGS(TaviMenuModifiers, TaviMenuModifier)
Q_DECLARE_OPERATORS_FOR_FLAGS(TaviMenuModifiers)

// The shortcut for a key equivalent ("t") and its modifiers; empty without a key.
QKeySequence taviMenuShortcut(const QString &keyEquivalent, TaviMenuModifiers modifiers);

// A text as a menu shows it literally: every '&' doubled, so that Qt takes none as the marker
// of a keyboard mnemonic ("Send Feedback & Ideas…" stays so, not "Send Feedback _Ideas…").
// Every title that goes into a QMenu or a QAction passes through it.
QString taviMenuLabel(const QString &text);

// One entry of a caller-defined menu. Every callback runs on the main thread,
// may run many times (at build time and at every refresh), and must be cheap.
class TaviMenuElement
{
public:
    enum class Kind { Item, Divider, Submenu };
    using TextCallback = std::function<QString()>;
    using FlagCallback = std::function<bool()>;
    using Action = std::function<void()>;
    using ElementsCallback = std::function<QList<TaviMenuElement>()>;

    struct ItemOptions {
        TextCallback title;
        // Empty for none; the modifiers apply only with a key.
        QString keyEquivalent{};
        TaviMenuModifiers modifiers{};
        // Absent: always enabled, never hidden.
        FlagCallback isEnabled{};
        FlagCallback isHidden{};
        // Disabled while a text field has the focus.
        bool skipWhenEditingText = false;
        Action action;
    };

    //     TaviMenuElement::item({.title = title, .keyEquivalent = "n", .modifiers = TaviMenuModifier::Command,
    //                            .isEnabled = connected, .action = newIdentity});
    static TaviMenuElement item(ItemOptions options);
    static TaviMenuElement divider(FlagCallback isHidden = {});
    static TaviMenuElement submenu(TextCallback title, ElementsCallback items);

    // "Language" / "Dil": follow the system, then the 37 languages by English name.
    static TaviMenuElement languageSubmenu(std::function<TaviLanguage()> current,
                                           std::function<void(TaviLanguage)> onSelect);

    Kind kind() const { return m_kind; }
    const TextCallback &title() const { return m_title; }
    const QString &keyEquivalent() const { return m_keyEquivalent; }
    TaviMenuModifiers modifiers() const { return m_modifiers; }
    const FlagCallback &isEnabled() const { return m_isEnabled; }
    const FlagCallback &isHidden() const { return m_isHidden; }
    bool skipWhenEditingText() const { return m_skipWhenEditingText; }
    const Action &action() const { return m_action; }
    const ElementsCallback &items() const { return m_items; }

private:
    explicit TaviMenuElement(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    TextCallback m_title;
    QString m_keyEquivalent;
    TaviMenuModifiers m_modifiers;
    FlagCallback m_isEnabled;
    FlagCallback m_isHidden;
    bool m_skipWhenEditingText = false;
    Action m_action;
    ElementsCallback m_items;
};

// One extra top-level menu.
struct TaviCustomMenu
{
    TaviCustomMenu(TaviMenuElement::TextCallback title, QList<TaviMenuElement> elements)
        : title(std::move(title)), elements(std::move(elements)) {}
    TaviCustomMenu(const QString &fixedTitle, QList<TaviMenuElement> elements)
        : title([fixedTitle] { return fixedTitle; }), elements(std::move(elements)) {}

    TaviMenuElement::TextCallback title;
    QList<TaviMenuElement> elements;
};

// The caller's own handling of standard Edit entries; each absent by default.
struct TaviEditMenuOverrides
{
    std::function<void()> undo;
    std::function<bool()> canUndo;
    std::function<void()> redo;
    std::function<bool()> canRedo;
    std::function<void()> cut;
    std::function<void()> copy;
    std::function<void()> paste;
    std::function<void()> duplicate;
    std::function<void()> selectAll;
};
