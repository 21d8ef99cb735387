#include "mcu_update_cli/UpdateStep.h"

namespace kmr::updater {

std::string_view describe(UpdateStep step) {
  switch (step) {
    case UpdateStep::LoadImage:
      return "Loading image";
    case UpdateStep::CheckImage:
      return "Checking image";
    case UpdateStep::Connect:
      return "Connecting";
    case UpdateStep::EnterUpdateModeAndErase:
      return "Entering update mode and erasing";
    case UpdateStep::Write:
      return "Writing";
    case UpdateStep::Verify:
      return "Verifying";
    case UpdateStep::Finish:
      return "Finishing";
    case UpdateStep::Reboot:
      return "Restarting the MCU";
  }
  return "Updating";
}

}  // namespace kmr::updater
