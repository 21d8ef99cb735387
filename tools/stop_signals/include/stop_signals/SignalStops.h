#pragma once

#include "stop_signals/StopRequest.h"

namespace kmr4150 {

// Turns SIGINT, SIGTERM and SIGHUP into a request on `stop`, taken by a thread of its own so
// that the request may wake what waits; a second one ends the program at once, by its signal.
// SIGPIPE is ignored: a write to a closed pipe fails instead, and says so. Call it first in
// main, before any other thread starts, so that every thread leaves the signals to it.
void StopOnSignals(StopRequest& stop);

}  // namespace kmr4150
