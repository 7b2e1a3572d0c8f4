#pragma once

#include "TaviKit/Design/Suite/TaviOffloadBanner.h"
#include "TaviKit/Localization/TaviLanguage.h"
#include "TaviKit/Suite/Records/PellucidOffloadLiveProgress.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The memory-offload progress banner as its view binds it: the banner for the
// host's latest progress record, and the host's Cancel and close actions
// (each button exists only when the host gave its action).
class TaviOffloadProgressBannerBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its host")
    Q_PROPERTY(TaviOffloadBanner banner READ banner NOTIFY bannerChanged)

public:
    struct Inputs
    {
        PellucidOffloadLiveProgress progress;
        TaviLanguage language = TaviLanguage::en;
        bool compact = false;
    };

    TaviOffloadProgressBannerBackend(const Inputs &inputs, std::function<void()> onCancel = {},
                                     std::function<void()> onDismiss = {}, QObject *parent = nullptr);

    TaviOffloadBanner banner() const { return m_banner; }
    void setInputs(const Inputs &inputs);

    Q_INVOKABLE void cancel();
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void bannerChanged();

private:
    std::function<void()> m_onCancel;
    std::function<void()> m_onDismiss;
    TaviOffloadBanner m_banner;
};
