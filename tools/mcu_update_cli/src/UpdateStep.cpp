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

std::string_view NameOf(UpdateStep step) {
  switch (step) {
    case UpdateStep::kLoadImage:
      return "load_image";
    case UpdateStep::kCheckImage:
      return "check_image";
    case UpdateStep::kConnect:
      return "connect";
    case UpdateStep::kEnterUpdateModeAndErase:
      return "enter_update_mode_and_erase";
    case UpdateStep::kWrite:
      return "write";
    case UpdateStep::kVerify:
      return "verify";
    case UpdateStep::kFinish:
      return "finish";
    case UpdateStep::kReboot:
      return "restart";
  }
  return "update";
}

}  // namespace kmr4150::updater
