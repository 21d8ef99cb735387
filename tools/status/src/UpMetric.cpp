#include "status_cli/UpMetric.h"

namespace kmr4150::status {

Gauge UpGauge(bool up) {
  return {"kmr4150_up",
          "1 when the board answered, 0 when it could not be connected to or the service could "
          "not read it (and no other kmr4150 metric is given).",
          {{{}, up ? 1.0 : 0.0}}};
}

}  // namespace kmr4150::status
