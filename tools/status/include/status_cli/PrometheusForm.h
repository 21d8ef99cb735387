// The board's status as Prometheus metrics: kmr4150_up, the read's time, kmr4150_read_failures,
// kmr4150_board_info with the versions in labels, then one gauge per reading in base units.
// A reading that failed is left out; without a connection only kmr4150_up 0 remains.
#pragma once

#include <string>

#include "status_cli/BoardStatus.h"

namespace kmr4150::status {

std::string PrometheusForm(const BoardStatus& status);

}  // namespace kmr4150::status
