#pragma once

#include "TaviKit/Utilities/TaviCancellation.h"

// The cancel request of one task of the view model (main thread): a sleep on the StudioClock
// given this token ends early when it is cancelled.
using StudioCancellation = TaviCancellation;
