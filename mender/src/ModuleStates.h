// The states of Mender's update module protocol (v3) in which our update modules act, and the
// one dispatch of Mender's calls to them.
#pragma once

#include <string>

#include "PayloadTree.h"

namespace kmr4150::mender {

struct ModuleStates {
  using State = int (*)(const PayloadTree&);
  State install;
  State rollback;
};

// One call of the protocol: `state` as Mender names it. Both modules can roll back, need no
// reboot and have nothing to do once a deployment is committed. The exit status.
int RunModuleState(const std::string& state, const PayloadTree& tree, const ModuleStates& module);

}  // namespace kmr4150::mender
