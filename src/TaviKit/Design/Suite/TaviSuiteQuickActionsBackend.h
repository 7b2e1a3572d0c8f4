#pragma once

#include "TaviKit/Design/Suite/TaviSuiteHostLink.h"
#include "TaviKit/Design/Suite/TaviSuiteQuickActions.h"
#include "TaviKit/Localization/TaviLanguage.h"
#include "TaviKit/Suite/Records/StrakenLiveStatus.h"
#include "TaviKit/Suite/TaviSuiteApp.h"
#include "TaviKit/Suite/TaviVirtualMemorySummary.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The suite quick-actions strip as its view binds it: the chips for the
// host's latest records, and what a chip does. Bus chips report when the bus
// answers (also after the strip is gone); direct chips report within the
// tap. Without a feedback action from the host, results are dropped. Which
// siblings are reachable is asked again on every setInputs() and refresh().
class TaviSuiteQuickActionsBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its host")
    Q_PROPERTY(TaviSuiteQuickActions strip READ strip NOTIFY stripChanged)

public:
    struct Inputs
    {
        // The tool that shows the strip; sender of every command, and no chips of its own.
        TaviSuiteApp currentApp = TaviSuiteApp::quillon;
        std::optional<TaviVirtualMemorySummary> vmSummary{};
        std::optional<StrakenLiveStatus> killStatus{};
        TaviLanguage language = TaviLanguage::en;
        bool compact = false;
    };

    explicit TaviSuiteQuickActionsBackend(Inputs inputs, std::function<void(const QString &)> onFeedback = {},
                                          QObject *parent = nullptr);

    TaviSuiteQuickActions strip() const { return m_strip; }
    void setInputs(const Inputs &inputs);
    Q_INVOKABLE void refresh();
    // `action` is a chip's action (a command kind's raw value).
    Q_INVOKABLE void trigger(const QString &action);

Q_SIGNALS:
    void stripChanged();

private:
    TaviSuiteHostLink<Inputs> m_host;
    TaviSuiteQuickActions m_strip;
};
