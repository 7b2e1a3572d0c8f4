#include "TaviKit/Design/Suite/TaviVirtualMemoryGaugeCardBackend.h"

#include "TaviKit/Design/Suite/TaviSuiteSiblingDelivery.h"

#include <QCoreApplication>

TaviVirtualMemoryGaugeCardBackend::TaviVirtualMemoryGaugeCardBackend(Inputs inputs,
                                                                     std::function<void(const QString &)> onFeedback,
                                                                     QObject *parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_onFeedback(std::move(onFeedback))
{
    refresh();
}

void TaviVirtualMemoryGaugeCardBackend::setInputs(const Inputs &inputs)
{
    m_inputs = inputs;
    refresh();
}

void TaviVirtualMemoryGaugeCardBackend::refresh()
{
    const TaviSuiteApp pellucid = TaviSuiteApp::pellucid;
    const bool cli = pellucid.isCLIAvailable();
    const TaviVirtualMemoryGaugeCard card = TaviVirtualMemoryGaugeCard::build({
        .summary = m_inputs.summary,
        .language = m_inputs.language,
        .accentColor = m_inputs.accentColor,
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
    if (*kind == TaviSuiteCommandKind::pellucidOpenDiskLab) {
        TaviSuiteSiblingDelivery::deliverDirect(*kind, m_inputs.sourceApp, pellucid, /*opensScreen=*/true);
        return;
    }
    if (!TaviVirtualMemoryGaugeCard::sendsThroughBus(*kind))
        return;
    const TaviLanguage language = m_inputs.language;
    TaviSuiteSiblingDelivery::startThroughBus(
        this, *kind, m_inputs.sourceApp, pellucid, [this, kind = *kind, language](const TaviSuiteCommandResult &result) {
            if (!m_onFeedback)
                return;
            if (const auto text = TaviVirtualMemoryGaugeCard::feedbackText(kind, result.succeeded, result.summary,
                                                                           language))
                m_onFeedback(*text);
        });
}
