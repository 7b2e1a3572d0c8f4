/*
 * Keeps the gauge card built from the host's inputs and the memory-offload sibling's current CLI
 * and install state, and routes the card's button taps. The constructor and setInputs() store the
 * inputs in the host link and then call refresh(). refresh() rebuilds the card and emits
 * cardChanged() only when the card has changed. trigger() delivers Disk Lab directly and sends bus
 * kinds through the host link, with a feedback formatter that captures no pointer to the backend.
 */
#include "TaviKit/Design/Suite/TaviVirtualMemoryGaugeCardBackend.h"

#include "TaviKit/Design/Suite/TaviSuiteSiblingDelivery.h"

#include <QCoreApplication>

TaviVirtualMemoryGaugeCardBackend::TaviVirtualMemoryGaugeCardBackend(Inputs inputs,
                                                                     std::function<void(const QString &)> onFeedback,
                                                                     QObject *parent)
    : QObject(parent)
    , m_host(std::move(inputs), std::move(onFeedback))
{
    refresh();
}

void TaviVirtualMemoryGaugeCardBackend::setInputs(const Inputs &inputs)
{
    m_host.setInputs(inputs);
    refresh();
}

void TaviVirtualMemoryGaugeCardBackend::refresh()
{
    const Inputs &inputs = m_host.inputs();
    const TaviSuiteApp pellucid = TaviSuiteApp::pellucid;
    // Asked on every refresh, so a change in the sibling's CLI or install state is picked up the
    // next time refresh() runs.
    const bool cli = pellucid.isCLIAvailable();
    const TaviVirtualMemoryGaugeCard card = TaviVirtualMemoryGaugeCard::build({
        .summary = inputs.summary,
        .language = inputs.language,
        .accentColor = inputs.accentColor,
        .liveText = QCoreApplication::translate("TaviVirtualMemoryGaugeCard", "Pellucid Live"),
        .pellucidCLIAvailable = cli,
        .pellucidInstalled = pellucid.isInstalled(),
    });
    if (card == m_card)
        return;
    m_card = card;
    Q_EMIT cardChanged();
}

void TaviVirtualMemoryGaugeCardBackend::trigger(const QString &action)
{
    const std::optional<TaviSuiteCommandKind> kind = TaviSuiteCommandKind::fromRaw(action);
    if (!kind)
        return;
    const TaviSuiteApp pellucid = TaviSuiteApp::pellucid;
    const TaviSuiteApp sourceApp = m_host.inputs().sourceApp;
    if (*kind == TaviSuiteCommandKind::pellucidOpenDiskLab) {
        // The outcome is ignored, so a Disk Lab tap reports nothing to the host.
        TaviSuiteSiblingDelivery::deliverDirect(*kind, sourceApp, pellucid, /*opensScreen=*/true);
        return;
    }
    // Any other kind that does not take the bus path is dropped.
    if (!TaviVirtualMemoryGaugeCard::sendsThroughBus(*kind))
        return;
    const TaviLanguage language = m_host.inputs().language;
    m_host.sendThroughBus(*kind, sourceApp, pellucid,
                          [kind = *kind, language](const TaviSuiteCommandResult &result) {
                              return TaviVirtualMemoryGaugeCard::feedbackText(kind, result.succeeded, result.summary,
                                                                              language);
                          });
}
