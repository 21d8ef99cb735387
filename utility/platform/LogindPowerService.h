#pragma once

#include "PowerService.h"

namespace kmr4150 {

// Suspend through systemd-logind on the system bus. The request is not interactive, so
// logind neither asks for a password nor overrides what holds an inhibitor lock: either
// refuses the request.
class LogindPowerService final : public PowerService {
 public:
  bool Suspend() override;
};

}  // namespace kmr4150
