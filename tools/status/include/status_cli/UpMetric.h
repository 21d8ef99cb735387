// kmr4150_up, the one metric every textfile holds: kmr4150-status writes it with the board's
// values, and kmr4150-status-down alone when the service could not run.
#pragma once

#include "status_cli/Exposition.h"

namespace kmr4150::status {

Gauge UpGauge(bool up);

}  // namespace kmr4150::status
