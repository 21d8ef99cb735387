#include "mcu_sim/FaultPlan.h"

namespace kmr::mcusim {

std::optional<Fault> FaultPlan::faultFor(McuCommand command, unsigned request) const {
  for (const Fault& fault : faults_) {
    if (fault.command == command && request >= fault.firstRequest &&
        request - fault.firstRequest < fault.requests) {
      return fault;
    }
  }
  return std::nullopt;
}

}  // namespace kmr::mcusim
