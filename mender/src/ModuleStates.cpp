#include "ModuleStates.h"

#include <iostream>

namespace kmr4150::mender {

int RunModuleState(const std::string& state, const PayloadTree& tree, const ModuleStates& module) {
  // Mender reads standard output only for its queries.
  if (state == "SupportsRollback") {
    std::cout << "Yes" << std::endl;
  } else if (state == "NeedsArtifactReboot") {
    std::cout << "No" << std::endl;
  } else if (state == "ArtifactInstall") {
    return module.install(tree);
  } else if (state == "ArtifactRollback") {
    return module.rollback(tree);
  }
  // Download (Mender stores the files itself), ArtifactCommit, Cleanup (Mender removes the
  // payload tree and what the module kept in it) and the states of later protocol versions.
  return 0;
}

}  // namespace kmr4150::mender
