#pragma once

#include <QEventLoop>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <utility>

// Runs a coroutine to its end on a nested event loop and returns its value, or
// rethrows what it threw. For a command-line main and for tests.
//
// (QCoro::waitFor never returns when the task throws: the exception stays in
// its helper coroutine and the loop is never told to quit.)
namespace TaviWaitForDetail {

template<typename T>
QCoro::Task<> drive(QCoro::Task<T> &task, QEventLoop &loop, bool &done, std::optional<T> &result,
                    std::exception_ptr &error)
{
    try {
        result.emplace(co_await task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

inline QCoro::Task<> driveVoid(QCoro::Task<> &task, QEventLoop &loop, bool &done, std::exception_ptr &error)
{
    try {
        co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

} // namespace TaviWaitForDetail

template<typename T>
T taviWaitFor(QCoro::Task<T> task)
{
    QEventLoop loop;
    bool done = false;
    std::optional<T> result;
    std::exception_ptr error;
    auto driver = TaviWaitForDetail::drive(task, loop, done, result, error);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void taviWaitFor(QCoro::Task<> task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    auto driver = TaviWaitForDetail::driveVoid(task, loop, done, error);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
}
