#include "TaviKit/Design/Suite/TaviSuiteQuickActionsBackend.h"

#include "TaviKit/Design/Suite/TaviSuiteSiblingDelivery.h"

TaviSuiteQuickActionsBackend::TaviSuiteQuickActionsBackend(Inputs inputs,
                                                           std::function<void(const QString &)> onFeedback,
                                                           QObject *parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_onFeedback(std::move(onFeedback))
{
    refresh();
}

void TaviSuiteQuickActionsBackend::setInputs(const Inputs &inputs)
{
    m_inputs = inputs;
    refresh();
}

void TaviSuiteQuickActionsBackend::refresh()
{
    QList<TaviSuiteApp> reachable;
    for (const TaviSuiteApp app : {TaviSuiteApp::pellucid, TaviSuiteApp::straken, TaviSuiteApp::verrine})
        if (app != m_inputs.currentApp && TaviSuiteSiblingDelivery::isReachable(app))
            reachable.append(app);
    const TaviSuiteQuickActions strip = TaviSuiteQuickActions::build({
        .currentApp = m_inputs.currentApp,
        .vmSummary = m_inputs.vmSummary,
        .killStatus = m_inputs.killStatus,
        .language = m_inputs.language,
        .compact = m_inputs.compact,
        .reachableSiblings = reachable,
    });
    if (strip == m_strip)
        return;
    m_strip = strip;
    Q_EMIT stripChanged();
}

void TaviSuiteQuickActionsBackend::trigger(const QString &action)
{
    const std::optional<TaviSuiteCommandKind> kind = TaviSuiteCommandKind::fromRaw(action);
    const auto route = kind ? TaviSuiteQuickActions::route(*kind) : std::nullopt;
    if (!route)
        return;
    const TaviLanguage language = m_inputs.language;
    if (route->throughBus) {
        TaviSuiteSiblingDelivery::startThroughBus(
            this, *kind, m_inputs.currentApp, route->target,
            [this, kind = *kind, language](const TaviSuiteCommandResult &result) {
                report(TaviSuiteQuickActions::busFeedbackText(kind, result.succeeded, result.summary, language));
            });
        return;
    }
    using Outcome = TaviSuiteSiblingDelivery::DirectOutcome;
    switch (TaviSuiteSiblingDelivery::deliverDirect(*kind, m_inputs.currentApp, route->target, route->opensScreen)) {
    case Outcome::delivered:
        report(TaviSuiteQuickActions::successText(*kind, language));
        break;
    case Outcome::writeFailed:
        report(TaviSuiteQuickActions::sendFailedText(route->target, language));
        break;
    case Outcome::unreachable:
        report(TaviSuiteQuickActions::notInstalledText(route->target, language));
        break;
    }
}

void TaviSuiteQuickActionsBackend::report(const QString &text) const
{
    if (m_onFeedback)
        m_onFeedback(text);
}
