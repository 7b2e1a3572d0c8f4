#pragma once

#include "TaviKit/Utilities/TaviCancellation.h"

#include <QCoroTask>

#include <chrono>

// Suspends the calling coroutine for `duration` on its thread's event loop, or until
// `cancellation` is cancelled. True when the whole time passed, never less than `duration` by the
// steady clock; false when the sleep ended early (at once on a token that is already cancelled).
// A cancellation resumes the sleeper from the event loop, never inside cancel(). A duration of
// zero or less returns true at once.
QCoro::Task<bool> taviSleep(std::chrono::milliseconds duration, TaviCancellation cancellation = {});
