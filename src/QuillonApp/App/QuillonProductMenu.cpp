/*
 * Builds Quillon's menu-bar description from closures that each hold a shared pointer to the
 * delegate. Each closure asks the delegate for the view model only when the menu reads a title,
 * checks an enabled rule or runs an action. The view model exists only between
 * applicationWillFinishLaunching and applicationWillTerminate, so every closure allows for a null
 * one: titles fall back to TaviLanguage::current(), enabled rules read false, and the view-model
 * actions return without effect. productMenu supplies the product menu's items, and menuBarOptions
 * wraps it in the kit's options.
 */
#include "QuillonApp/App/QuillonProductMenu.h"

#include "QuillonApp/App/QuillonAppDelegate.h"
#include "QuillonApp/ViewModels/TorStudioViewModel.h"
#include "TaviKit/Localization/TaviText.h"

namespace QuillonProductMenu {

namespace {

using Delegate = std::shared_ptr<QuillonAppDelegate>;

// The language for every title: the view model's own setting while it exists, otherwise
// TaviLanguage::current(), so titles can still be drawn before launch and after teardown.
TaviLanguage languageOf(const Delegate &delegate)
{
    const TorStudioViewModel *viewModel = delegate->viewModel();
    return viewModel ? viewModel->language() : TaviLanguage::current();
}

// Wraps an en/tr pair in a callback that runs each time the menu asks for it, so a language change
// in the view model shows without rebuilding the menu.
TaviMenuElement::TextCallback title(const Delegate &delegate, const QString &en, const QString &tr)
{
    return [delegate, en, tr] { return taviText(en, tr, languageOf(delegate)); };
}

// Enabled rule for the items that need a connection: false while there is no view model or while
// it is not connected.
TaviMenuElement::FlagCallback whenConnected(const Delegate &delegate)
{
    return [delegate] { return delegate->viewModel() && delegate->viewModel()->isConnected(); };
}

} // namespace

TaviCustomMenu productMenu(const Delegate &delegate)
{
    QList<TaviMenuElement> elements;
    elements << TaviMenuElement::item({
        .title =
            [delegate] {
                // Read on every draw with isActive, the same test the action below uses, so the
                // title always names what a click would do.
                const bool active = delegate->viewModel() && delegate->viewModel()->isActive();
                return active ? taviText(QStringLiteral("Disconnect Tor"), QStringLiteral("Tor Bağlantısını Kes"),
                                         languageOf(delegate))
                              : taviText(QStringLiteral("Connect to Tor"), QStringLiteral("Tor'a Bağlan"),
                                         languageOf(delegate));
            },
        .keyEquivalent = QStringLiteral("t"),
        .modifiers = TaviMenuModifier::Command | TaviMenuModifier::Option,
        .action =
            [delegate] {
                // This item has no enabled rule; before launch or after teardown the click does
                // nothing.
                TorStudioViewModel *viewModel = delegate->viewModel();
                if (!viewModel)
                    return;
                if (viewModel->isActive())
                    viewModel->disconnect();
                else
                    viewModel->connect();
            },
    });
    // TaviMenuModifier::Command and Shift appear in the header's list as Ctrl+Shift, so this item
    // is Ctrl+Shift+N.
    elements << TaviMenuElement::item({
        .title = title(delegate, QStringLiteral("New Tor Identity (NEWNYM)"), QStringLiteral("Yeni Tor Kimliği (NEWNYM)")),
        .keyEquivalent = QStringLiteral("n"),
        .modifiers = TaviMenuModifier::Command | TaviMenuModifier::Shift,
        .isEnabled = whenConnected(delegate),
        .action =
            [delegate] {
                if (TorStudioViewModel *viewModel = delegate->viewModel())
                    viewModel->requestNewIdentity();
            },
    });
    elements << TaviMenuElement::item({
        .title = title(delegate, QStringLiteral("Verify Exit IP & DNS"), QStringLiteral("Çıkış IP ve DNS Doğrula")),
        .keyEquivalent = QStringLiteral("k"),
        .modifiers = TaviMenuModifier::Command | TaviMenuModifier::Shift,
        .isEnabled = whenConnected(delegate),
        .action =
            [delegate] {
                if (TorStudioViewModel *viewModel = delegate->viewModel())
                    viewModel->runLeakCheck(false);
            },
    });
    elements << TaviMenuElement::divider();
    // Calls the delegate directly because it needs no view model; openStudioWindow brings the
    // window up only once launch has made its controller.
    elements << TaviMenuElement::item({
        .title = title(delegate, QStringLiteral("Open Studio Window"), QStringLiteral("Stüdyo Penceresini Aç")),
        .keyEquivalent = QStringLiteral("s"),
        .modifiers = TaviMenuModifier::Command | TaviMenuModifier::Option,
        .action = [delegate] { delegate->openStudioWindow(); },
    });
    elements << TaviMenuElement::item({
        .title = title(delegate, QStringLiteral("Refresh Environment"), QStringLiteral("Ortamı Yenile")),
        .keyEquivalent = QStringLiteral("r"),
        .modifiers = TaviMenuModifier::Command,
        .action =
            [delegate] {
                if (TorStudioViewModel *viewModel = delegate->viewModel())
                    viewModel->refreshEnvironment();
            },
    });
    // The title is the fixed, untranslated product name; only the items inside follow the
    // language.
    return TaviCustomMenu(QStringLiteral("Quillon"), elements);
}

// Every callback captures the same shared pointer, so the delegate stays alive as long as the menu
// controller keeps these options.
TaviAppMenuController::Options menuBarOptions(const Delegate &delegate)
{
    TaviAppMenuController::Options options;
    options.appName = QStringLiteral("Quillon");
    options.language = [delegate] { return languageOf(delegate); };
    // The product menu carries the name "Quillon"; the kit's menu beside it is named by what
    // it holds (settings, feedback, quit), so the bar never shows the same title twice.
    options.appMenuTitle = title(delegate, QStringLiteral("Application"), QStringLiteral("Uygulama"));
    // Settings has no window of its own: it first selects the Bridges & Logs tab (when there is a
    // view model), then brings the Studio window up so it opens on that tab.
    options.onOpenSettings = [delegate] {
        if (TorStudioViewModel *viewModel = delegate->viewModel())
            viewModel->setSelectedTab(TorStudioTab::bridgesLogs);
        delegate->openStudioWindow();
    };
    // Only the product menu is listed here; the application menu comes from appName, appMenuTitle
    // and onOpenSettings.
    options.customMenus = {productMenu(delegate)};
    options.closeWindowKeyEquivalent = QStringLiteral("w");
    options.closeWindowModifiers = TaviMenuModifier::Command;
    return options;
}

} // namespace QuillonProductMenu
