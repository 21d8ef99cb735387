#pragma once

#include <string_view>

namespace kmr4150::updater {

// The steps of an update, in the order the updater runs them.
enum class UpdateStep {
  kLoadImage,
  kCheckImage,
  kConnect,
  kEnterUpdateModeAndErase,
  kWrite,
  kVerify,
  kFinish,
  kReboot,
};

// "Writing", as the progress and the messages name it.
std::string_view Describe(UpdateStep step);
// "write", as the JSON report names it.
std::string_view NameOf(UpdateStep step);

}  // namespace kmr4150::updater
