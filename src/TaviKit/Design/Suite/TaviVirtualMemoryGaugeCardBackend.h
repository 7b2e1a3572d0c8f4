#pragma once

#include "TaviKit/Design/Suite/TaviSuiteHostLink.h"
#include "TaviKit/Design/Suite/TaviVirtualMemoryGaugeCard.h"
#include "TaviKit/Localization/TaviLanguage.h"
#include "TaviKit/Suite/TaviSuiteApp.h"
#include "TaviKit/Suite/TaviVirtualMemorySummary.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The virtual-memory gauge card as its view binds it: the card for the host's
// latest summary, and its buttons. Smart Offload and Thaw go through the
// command bus and report their outcome to the host's feedback action (when
// there is one, also after the card is gone); Disk Lab writes the
// memory-offload sibling's pending command and wakes or starts it, silently.
// Whether the sibling is reachable is asked again on every setInputs() and
// refresh().
class TaviVirtualMemoryGaugeCardBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its host")
    Q_PROPERTY(TaviVirtualMemoryGaugeCard card READ card NOTIFY cardChanged)

public:
    struct Inputs
    {
        TaviVirtualMemorySummary summary{};
        TaviLanguage language = TaviLanguage::en;
        QColor accentColor{};
        // The tool that shows the card; sender of its commands.
        TaviSuiteApp sourceApp = TaviSuiteApp::quillon;
    };

    explicit TaviVirtualMemoryGaugeCardBackend(Inputs inputs, std::function<void(const QString &)> onFeedback = {},
                                               QObject *parent = nullptr);

    TaviVirtualMemoryGaugeCard card() const { return m_card; }
    void setInputs(const Inputs &inputs);
    Q_INVOKABLE void refresh();
    // `action` is a button's action (a command kind's raw value).
    Q_INVOKABLE void trigger(const QString &action);

Q_SIGNALS:
    void cardChanged();

private:
    TaviSuiteHostLink<Inputs> m_host;
    TaviVirtualMemoryGaugeCard m_card;
};
