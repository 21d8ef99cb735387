// What a setting's device calls answered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "DeviceResult.h"

namespace kmr4150::settings {

// The device function that answered last and its result; on failure, the function that failed.
struct CallOutcome {
  std::string_view function;
  std::int32_t result = 1;
  // A write of several calls that failed part-way: how many of the group's first members the
  // board had taken before the call that failed.
  std::size_t membersTaken = 0;

  bool Succeeded() const { return settings::Succeeded(result); }
};

}  // namespace kmr4150::settings
