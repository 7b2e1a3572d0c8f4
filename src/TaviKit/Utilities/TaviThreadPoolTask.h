#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// Runs blocking work on a thread of `pool` and resumes the awaiting coroutine on its own thread
// (through its event loop) when it is done; an exception crosses over unchanged. Work given to a
// pool of one thread runs in the order it was given. The pool must outlive the work.
//
// (The outcome travels as a value: a QFuture that carries an exception counts as cancelled,
// which its watchers do not always report as finished.)
template <typename T>
QCoro::Task<T> taviRunOnThreadPool(QThreadPool *pool, std::function<T()> work)
{
    struct Outcome
    {
        std::optional<T> value;
        std::exception_ptr error;
    };
    auto promise = std::make_shared<QPromise<std::shared_ptr<Outcome>>>();
    QFuture<std::shared_ptr<Outcome>> future = promise->future();
    promise->start();
    pool->start([promise, work = std::move(work)]() {
        auto outcome = std::make_shared<Outcome>();
        try {
            outcome->value.emplace(work());
        } catch (...) {
            outcome->error = std::current_exception();
        }
        promise->addResult(outcome);
        promise->finish();
    });
    const std::shared_ptr<Outcome> outcome = co_await future;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    co_return std::move(*outcome->value);
}
