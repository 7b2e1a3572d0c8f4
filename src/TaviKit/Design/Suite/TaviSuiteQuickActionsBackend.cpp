/*
 * Keeps the quick-actions strip current for the host's inputs and turns a chip tap into a command
 * sent to a sibling tool. The constructor and setInputs() store the inputs in the host link and
 * then call refresh(). refresh() rebuilds the strip and emits stripChanged() only when the new
 * strip differs from the stored one. trigger() maps the chip's raw action to a command kind and
 * asks TaviSuiteQuickActions for its route. It then either hands the command to the host link's
 * bus path with a feedback formatter, or delivers it directly and reports the outcome at once.
 */
#include "TaviKit/Design/Suite/TaviSuiteQuickActionsBackend.h"

#include "TaviKit/Design/Suite/TaviSuiteSiblingDelivery.h"

TaviSuiteQuickActionsBackend::TaviSuiteQuickActionsBackend(Inputs inputs,
                                                           std::function<void(const QString &)> onFeedback,
                                                           QObject *parent)
    : QObject(parent)
    , m_host(std::move(inputs), std::move(onFeedback))
{
    // Builds the first strip before any view binds. m_strip starts default-constructed, so
    // stripChanged() fires here only when the built strip differs from that default.
    refresh();
}

void TaviSuiteQuickActionsBackend::setInputs(const Inputs &inputs)
{
    m_host.setInputs(inputs);
    // Storing first means refresh() reads the new inputs through m_host, and sibling reachability
    // is checked again with them.
    refresh();
}

void TaviSuiteQuickActionsBackend::refresh()
{
    const Inputs &inputs = m_host.inputs();
    QList<TaviSuiteApp> reachable;
    // The candidates are the three listed tools. The current app is skipped so it gets no chips of
    // its own, and each other tool is kept only if isReachable() says so. Example: with currentApp
    // straken and only pellucid reachable, reachableSiblings is {pellucid}.
    for (const TaviSuiteApp app : {TaviSuiteApp::pellucid, TaviSuiteApp::straken, TaviSuiteApp::verrine})
        if (app != inputs.currentApp && TaviSuiteSiblingDelivery::isReachable(app))
            reachable.append(app);
    const TaviSuiteQuickActions strip = TaviSuiteQuickActions::build({
        .currentApp = inputs.currentApp,
        .vmSummary = inputs.vmSummary,
        .killStatus = inputs.killStatus,
        .language = inputs.language,
        .compact = inputs.compact,
        .reachableSiblings = reachable,
    });
    // An equal strip skips the signal, so bindings are not re-evaluated without a change.
    if (strip == m_strip)
        return;
    m_strip = strip;
    Q_EMIT stripChanged();
}

void TaviSuiteQuickActionsBackend::trigger(const QString &action)
{
    const std::optional<TaviSuiteCommandKind> kind = TaviSuiteCommandKind::fromRaw(action);
    // An unknown action string, or a kind with no route, ends the tap without any feedback.
    const auto route = kind ? TaviSuiteQuickActions::route(*kind) : std::nullopt;
    if (!route)
        return;
    const TaviSuiteApp currentApp = m_host.inputs().currentApp;
    const TaviLanguage language = m_host.inputs().language;
    if (route->throughBus) {
        m_host.sendThroughBus(*kind, currentApp, route->target,
                              [kind = *kind, language](const TaviSuiteCommandResult &result) {
                                  return TaviSuiteQuickActions::busFeedbackText(kind, result.succeeded,
                                                                                result.summary, language);
                              });
        return;
    }
    using Outcome = TaviSuiteSiblingDelivery::DirectOutcome;
    // Each of the three outcomes maps to its own feedback text, which is passed to
    // m_host.report().
    switch (TaviSuiteSiblingDelivery::deliverDirect(*kind, currentApp, route->target, route->opensScreen)) {
    case Outcome::delivered:
        m_host.report(TaviSuiteQuickActions::successText(*kind, language));
        break;
    case Outcome::writeFailed:
        m_host.report(TaviSuiteQuickActions::sendFailedText(route->target, language));
        break;
    case Outcome::unreachable:
        m_host.report(TaviSuiteQuickActions::notInstalledText(route->target, language));
        break;
    }
}
