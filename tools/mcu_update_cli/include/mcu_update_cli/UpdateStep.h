#pragma once

#include <string_view>

namespace kmr::updater {

// The steps of an update, in the order the updater runs them.
enum class UpdateStep {
  LoadImage,
  CheckImage,
  Connect,
  EnterUpdateModeAndErase,
  Write,
  Verify,
  Finish,
  Reboot,
};

std::string_view describe(UpdateStep step);

}  // namespace kmr::updater
