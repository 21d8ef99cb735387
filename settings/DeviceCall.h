// A device function named once: the macro gives the function and the name its outcome reports
// ("GetGPSStatus failed (result 0)").
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "CallOutcome.h"

namespace kmr4150::settings {

template <class Function>
struct DeviceCall {
  std::string_view name;
  Function* function;

  template <class... Args>
  CallOutcome operator()(Args... args) const {
    const auto result = function(args...);
    if constexpr (std::is_same_v<std::remove_const_t<decltype(result)>, std::uint8_t>) {
      // Get_BIOS_Version's one byte, told as every other call's result.
      return {name, BiosVersionRead(result) ? 1 : 0};
    } else {
      return {name, result};
    }
  }
};

}  // namespace kmr4150::settings

// KMR_DEVICE_CALL(GetGPSStatus): the function and its name, from one spelling.
#define KMR_DEVICE_CALL(function) \
  (::kmr4150::settings::DeviceCall<decltype(function)>{#function, &(function)})
