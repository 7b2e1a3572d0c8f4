#pragma once

#include "StudioFakeGate.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <QCoroTask>

#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

// What a fake's asynchronous call answers, call after call: each step a value or an error,
// optionally held at a gate until the test opens it; once the steps are used up, the fallback
// value. T = StudioFakeDone for calls without a result.
struct StudioFakeDone
{
};

template <typename T>
class StudioFakeScript
{
public:
    struct Step
    {
        std::optional<T> value;
        std::exception_ptr error;
        std::shared_ptr<StudioFakeGate> gate;
    };

    explicit StudioFakeScript(T fallback = T()) : m_fallback(std::move(fallback)) {}
    // Opens every gate still closed, so no call stays suspended.
    ~StudioFakeScript()
    {
        for (const std::weak_ptr<StudioFakeGate> &held : m_gates) {
            if (const std::shared_ptr<StudioFakeGate> gate = held.lock())
                gate->open();
        }
    }
    StudioFakeScript(const StudioFakeScript &) = delete;
    StudioFakeScript &operator=(const StudioFakeScript &) = delete;

    void setFallback(T value)
    {
        m_fallback = std::move(value);
        m_fallbackError = nullptr;
    }
    // Once the steps are used up, every call throws this.
    template <typename Error>
    void setFallbackError(const Error &error)
    {
        m_fallbackError = std::make_exception_ptr(error);
    }
    void push(T value) { m_steps.push_back(Step{std::move(value), nullptr, nullptr}); }
    template <typename Error>
    void pushError(const Error &error)
    {
        m_steps.push_back(Step{std::nullopt, std::make_exception_ptr(error), nullptr});
    }
    // A value the call returns only once the returned gate is opened.
    std::shared_ptr<StudioFakeGate> pushHeld(T value)
    {
        auto gate = std::make_shared<StudioFakeGate>();
        m_gates.push_back(gate);
        m_steps.push_back(Step{std::move(value), nullptr, gate});
        return gate;
    }
    template <typename Error>
    std::shared_ptr<StudioFakeGate> pushHeldError(const Error &error)
    {
        auto gate = std::make_shared<StudioFakeGate>();
        m_gates.push_back(gate);
        m_steps.push_back(Step{std::nullopt, std::make_exception_ptr(error), gate});
        return gate;
    }

    // The calls held at a gate now end with `error` (as a real call does when its connection
    // closes), resumed from the event loop.
    template <typename Error>
    void failWaiting(const Error &error)
    {
        const std::exception_ptr failure = std::make_exception_ptr(error);
        for (const std::weak_ptr<StudioFakeGate> &held : m_gates) {
            const std::shared_ptr<StudioFakeGate> gate = held.lock();
            if (gate && gate->waitingCount() > 0)
                QMetaObject::invokeMethod(QCoreApplication::instance(), [gate, failure] { gate->fail(failure); },
                                          Qt::QueuedConnection);
        }
    }
    // Calls held at a gate now.
    int waitingCalls() const
    {
        int waiting = 0;
        for (const std::weak_ptr<StudioFakeGate> &held : m_gates) {
            if (const std::shared_ptr<StudioFakeGate> gate = held.lock())
                waiting += gate->waitingCount();
        }
        return waiting;
    }

    int pendingSteps() const { return int(m_steps.size()); }
    int calls() const { return m_calls; }

    // The next step (the fallback once the steps are used up), played as a call.
    QCoro::Task<T> play()
    {
        ++m_calls;
        Step step = m_fallbackError ? Step{std::nullopt, m_fallbackError, nullptr} : Step{m_fallback, nullptr, nullptr};
        if (!m_steps.empty()) {
            step = std::move(m_steps.front());
            m_steps.pop_front();
        }
        return run(std::move(step));
    }

private:
    static QCoro::Task<T> run(Step step)
    {
        if (step.gate)
            co_await step.gate->wait();
        if (step.error)
            std::rethrow_exception(step.error);
        co_return std::move(*step.value);
    }

    std::deque<Step> m_steps;
    std::vector<std::weak_ptr<StudioFakeGate>> m_gates;
    T m_fallback;
    std::exception_ptr m_fallbackError;
    int m_calls = 0;
};
