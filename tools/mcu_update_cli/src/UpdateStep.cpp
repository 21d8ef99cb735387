#include "mcu_update_cli/UpdateStep.h"

namespace kmr4150::updater {

std::string_view Describe(UpdateStep step) {
  switch (step) {
    case UpdateStep::kLoadImage:
      return "Loading image";
    case UpdateStep::kCheckImage:
      return "Checking image";
    case UpdateStep::kConnect:
      return "Connecting";
    case UpdateStep::kEnterUpdateModeAndErase:
      return "Entering update mode and erasing";
    case UpdateStep::kWrite:
      return "Writing";
    case UpdateStep::kVerify:
      return "Verifying";
    case UpdateStep::kFinish:
      return "Finishing";
    case UpdateStep::kReboot:
      return "Restarting the MCU";
  }
  return "Updating";
}

}  // namespace kmr4150::updater
