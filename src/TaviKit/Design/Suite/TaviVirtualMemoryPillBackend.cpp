/*
 * Holds the header pill for the latest inputs and handles its click, using the host's tap action
 * when one was given.
 */
#include "TaviKit/Design/Suite/TaviVirtualMemoryPillBackend.h"

#include "TaviKit/Suite/TaviSuiteApp.h"

TaviVirtualMemoryPillBackend::TaviVirtualMemoryPillBackend(Inputs inputs, std::function<void()> onTap,
                                                           QObject *parent)
    : QObject(parent)
    , m_onTap(std::move(onTap))
    , m_pill(TaviVirtualMemoryPill::build(inputs))
{
}

void TaviVirtualMemoryPillBackend::setInputs(const Inputs &inputs)
{
    const TaviVirtualMemoryPill pill = TaviVirtualMemoryPill::build(inputs);
    if (pill == m_pill)
        return;
    m_pill = pill;
    Q_EMIT pillChanged();
}

void TaviVirtualMemoryPillBackend::tap()
{
    if (m_onTap) {
        m_onTap();
        return;
    }
    // With no host action, a click launches the pellucid sibling.
    TaviSuiteApp(TaviSuiteApp::pellucid).launch();
}
