/*
 * Derives the header pill's look from the store. The dot colour follows the health tone, and the
 * border grows stronger at warning and critical. The label and tooltip show the balance or a
 * connect prompt, and a warning icon is added when needed. Connected means signed in with a
 * profile present, so a sign-in whose profile has not loaded still shows the "Credits" label.
 */
#include "TaviKit/Design/Credits/TaviCreditsHeaderPillView.h"

#include "TaviKit/Credits/TaviCreditsEndpoints.h"
#include "TaviKit/Design/Credits/TaviCreditsTone.h"
#include "TaviKit/Design/Credits/TaviCreditsUIFormatter.h"
#include "TaviKit/Localization/TaviText.h"

TaviCreditsHeaderPillView TaviCreditsHeaderPillView::present(const TaviCreditsAccountStoreInterface &store,
                                                             TaviLanguage language)
{
    const TaviCreditsHealthStatus health = store.healthStatus();
    const TaviCreditsTone tone = TaviCreditsTones::health(health);
    const QList<TaviBudgetWarning> warnings = store.budgetWarnings();
    const std::optional<TaviCreditAccountProfile> &profile = store.profile();
    const bool connected = store.isSignedIn() && profile;

    TaviCreditsHeaderPillView view;
    view.dotColor = TaviCreditsTones::color(tone);
    // Warning health draws its border at 0.55 and critical at 0.65 of its tone; every other status
    // uses the subtle tone at full opacity.
    switch (health) {
    case TaviCreditsHealthStatus::warning: view.borderColor = TaviCreditsTones::color(tone, 0.55); break;
    case TaviCreditsHealthStatus::critical: view.borderColor = TaviCreditsTones::color(tone, 0.65); break;
    default: view.borderColor = TaviCreditsTones::color(TaviCreditsTone::subtle); break;
    }
    const QString host = TaviCreditsEndpoints::defaultPortalHost();
    if (connected) {
        const QString amount = TaviCreditsUIFormatter::formatCreditsWithUnit(profile->creditsAvailable(), language);
        view.label = amount;
        // Gives, for example, "<amount> · <email>", falling back to the portal host when there is
        // no email; only the first warning is appended, after an em dash.
        view.tooltip = amount + QStringLiteral(" \u00B7 ") + profile->email.value_or(host);
        if (!warnings.isEmpty())
            view.tooltip += QStringLiteral(" \u2014 ") + warnings.first().message;
    } else {
        view.label = taviText(QStringLiteral("Credits"), QStringLiteral("Kredi"), language);
        view.tooltip = taviText(QStringLiteral("Connect your ") + host + QStringLiteral(" shared credits wallet"),
                                host + QStringLiteral(" ortak kredi cüzdanınızı bağlayın"), language);
    }
    // The icon needs a sign-in plus any one of: a low balance, at least one warning, or warning or
    // critical health. Its colour is danger only for critical health, so a warning under healthy
    // status shows in the warning tone.
    view.showWarningIcon = store.isSignedIn()
                           && ((profile && profile->lowBalance) || !warnings.isEmpty()
                               || health == TaviCreditsHealthStatus::warning || health == TaviCreditsHealthStatus::critical);
    view.warningIconColor = TaviCreditsTones::color(health == TaviCreditsHealthStatus::critical ? TaviCreditsTone::danger
                                                                                                : TaviCreditsTone::warning);
    return view;
}
