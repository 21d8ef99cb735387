/*
 * Picks the first listed fault for a command whose window holds the request's number: firstRequest
 * 2 with requests 3 covers 2 to 4.
 */
#include "mcu_sim/FaultPlan.h"

namespace kmr4150::mcusim {

std::optional<Fault> FaultPlan::FaultFor(McuCommand command, unsigned request) const {
  for (const Fault& fault : faults_) {
    if (fault.command == command && request >= fault.firstRequest &&
        request - fault.firstRequest < fault.requests) {
      return fault;
    }
  }
  return std::nullopt;
}

}  // namespace kmr4150::mcusim
