#pragma once

#include "TaviKit/Design/Suite/TaviSuiteSiblingDelivery.h"
#include "TaviKit/Suite/TaviSuiteApp.h"
#include "TaviKit/Suite/TaviSuiteCommandKind.h"
#include "TaviKit/Suite/TaviSuiteCommandResult.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

// What a suite widget's backend keeps of its host: the inputs the host gave last, and the host's
// feedback action, which hears how a command the widget sent went. Without a feedback action
// every outcome is dropped.
template <typename Inputs>
class TaviSuiteHostLink
{
public:
    using Feedback = std::function<void(const QString &)>;
    // What the host hears of a bus command's result; nothing: the host hears nothing.
    using BusFeedbackText = std::function<std::optional<QString>(const TaviSuiteCommandResult &)>;

    TaviSuiteHostLink(Inputs inputs, Feedback onFeedback)
        : m_inputs(std::move(inputs))
        , m_onFeedback(std::move(onFeedback))
    {
    }

    const Inputs &inputs() const { return m_inputs; }
    void setInputs(const Inputs &inputs) { m_inputs = inputs; }

    void report(const QString &text) const
    {
        if (m_onFeedback)
            m_onFeedback(text);
    }

    // Hands the command to the command bus and returns at once; when the bus answers, the host
    // hears `feedbackText` of the result, also when the widget is gone by then (the answer holds
    // only the host's action and the text rule, nothing of the widget).
    void sendThroughBus(TaviSuiteCommandKind kind, TaviSuiteApp from, TaviSuiteApp to,
                        BusFeedbackText feedbackText) const
    {
        TaviSuiteSiblingDelivery::startThroughBus(
            kind, from, to,
            [onFeedback = m_onFeedback, feedbackText = std::move(feedbackText)](const TaviSuiteCommandResult &result) {
                if (!onFeedback)
                    return;
                if (const std::optional<QString> text = feedbackText(result))
                    onFeedback(*text);
            });
    }

private:
    Inputs m_inputs;
    Feedback m_onFeedback;
};
