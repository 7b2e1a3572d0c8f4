/*
 * Rebuilds the banner from each new input set, telling the build whether the host gave Cancel and
 * close actions. It emits bannerChanged only when the rebuilt banner differs from the held one.
 * cancel and dismiss call the host's action only while the held banner shows that button.
 */
#include "TaviKit/Design/Suite/TaviOffloadProgressBannerBackend.h"

TaviOffloadProgressBannerBackend::TaviOffloadProgressBannerBackend(const Inputs &inputs, std::function<void()> onCancel,
                                                                   std::function<void()> onDismiss, QObject *parent)
    : QObject(parent)
    , m_onCancel(std::move(onCancel))
    , m_onDismiss(std::move(onDismiss))
{
    setInputs(inputs);
}

void TaviOffloadProgressBannerBackend::setInputs(const Inputs &inputs)
{
    const TaviOffloadBanner banner = TaviOffloadBanner::build({
        .progress = inputs.progress,
        .language = inputs.language,
        .compact = inputs.compact,
        .hasCancel = bool(m_onCancel),
        .hasDismiss = bool(m_onDismiss),
    });
    // An equal banner sends no signal, so repeated progress records do not make the view rebind.
    if (banner == m_banner)
        return;
    m_banner = banner;
    Q_EMIT bannerChanged();
}

void TaviOffloadProgressBannerBackend::cancel()
{
    // Checking showsCancel drops a click that arrives after the run has stopped.
    if (m_onCancel && m_banner.showsCancel)
        m_onCancel();
}

void TaviOffloadProgressBannerBackend::dismiss()
{
    if (m_onDismiss && m_banner.showsDismiss)
        m_onDismiss();
}
