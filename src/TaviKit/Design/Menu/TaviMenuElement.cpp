/*
 * Builds menu entries as value objects whose titles, flags and children are callbacks, and turns
 * titles and key equivalents into the forms a Qt menu needs. Each factory fills only the fields
 * its kind uses and leaves the rest empty. The language submenu is an ordinary submenu whose item
 * list is rebuilt from the current language every time its callback runs, so the check mark
 * follows the latest choice.
 */
#include "TaviKit/Design/Menu/TaviMenuElement.h"

#include "TaviKit/Design/Language/TaviLanguagePickerModel.h"
#include "TaviKit/Localization/TaviText.h"

QString taviMenuLabel(const QString &text)
{
    QString label = text;
    // Qt reads a single '&' as the marker of the next character's mnemonic, so doubling it keeps
    // the text literal: "A & B" becomes "A && B".
    label.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return label;
}

QKeySequence taviMenuShortcut(const QString &keyEquivalent, TaviMenuModifiers modifiers)
{
    // With no key there is no shortcut at all, so modifiers given alone yield an empty sequence.
    if (keyEquivalent.isEmpty())
        return {};
    QStringList parts;
    // Command maps to Ctrl and Control to Meta, always in the order Ctrl, Meta, Alt, Shift before
    // the upper-cased key; Command|Shift with "t" gives "Ctrl+Shift+T", parsed as portable text.
    if (modifiers & TaviMenuModifier::Command)
        parts << QStringLiteral("Ctrl");
    if (modifiers & TaviMenuModifier::Control)
        parts << QStringLiteral("Meta");
    if (modifiers & TaviMenuModifier::Option)
        parts << QStringLiteral("Alt");
    if (modifiers & TaviMenuModifier::Shift)
        parts << QStringLiteral("Shift");
    parts << keyEquivalent.toUpper();
    return QKeySequence(parts.join(QLatin1Char('+')), QKeySequence::PortableText);
}

TaviMenuElement TaviMenuElement::item(ItemOptions options)
{
    TaviMenuElement e(Kind::Item);
    e.m_title = std::move(options.title);
    e.m_keyEquivalent = options.keyEquivalent;
    e.m_modifiers = options.modifiers;
    e.m_action = std::move(options.action);
    e.m_isEnabled = std::move(options.isEnabled);
    e.m_isHidden = std::move(options.isHidden);
    e.m_skipWhenEditingText = options.skipWhenEditingText;
    return e;
}

TaviMenuElement TaviMenuElement::divider(FlagCallback isHidden)
{
    TaviMenuElement e(Kind::Divider);
    e.m_isHidden = std::move(isHidden);
    return e;
}

TaviMenuElement TaviMenuElement::submenu(TextCallback title, ElementsCallback items)
{
    TaviMenuElement e(Kind::Submenu);
    e.m_title = std::move(title);
    e.m_items = std::move(items);
    return e;
}

TaviMenuElement TaviMenuElement::languageSubmenu(std::function<TaviLanguage()> current,
                                                 std::function<void(TaviLanguage)> onSelect)
{
    // The check mark and its space prefix only the chosen entry; the other entries get no padding.
    const QString check = QStringLiteral("\u2713 ");
    auto title = [current] { return taviText(QStringLiteral("Language"), QStringLiteral("Dil"), current()); };
    auto items = [current, onSelect, check]() {
        const TaviLanguage cur = current();
        // While the language follows the system, only the system entry is checked, even when the
        // resolved language equals cur.
        const bool following = TaviLanguage::isFollowingSystem();
        QList<TaviMenuElement> list;

        const QString systemTitle =
            (following ? check : QString()) + TaviLanguagePickerModel::systemEntryLabel(cur);
        // Each title is a fixed string captured when the list is built, so the mark moves only
        // when the list is built again; Command without a key produces no shortcut.
        list << item({.title = [systemTitle] { return systemTitle; },
                      .modifiers = TaviMenuModifier::Command,
                      .action = [onSelect] {
                          // Choosing the system entry hands applyFollowSystem a callback that
                          // passes the system-resolved language on to onSelect.
                          TaviLanguage::applyFollowSystem([onSelect] { onSelect(TaviLanguage::systemResolved()); });
                      }});
        list << divider();
        for (const TaviLanguage language : TaviLanguage::sortedCases()) {
            const QString entry = (language == cur && !following ? check : QString()) + language.displayName();
            list << item({.title = [entry] { return entry; },
                          .modifiers = TaviMenuModifier::Command,
                          .action = [language, onSelect] {
                              // An explicit pick sets the language first, then tells onSelect.
                              TaviLanguage::setCurrent(language);
                              onSelect(language);
                          }});
        }
        return list;
    };
    return submenu(title, items);
}
