// The only place that says whether a device function succeeded.
#pragma once

#include <cstdint>

namespace kmr4150::settings {

// Every device function returns exactly 1 on success...
constexpr bool Succeeded(std::int32_t result) { return result == 1; }
// ...but Get_BIOS_Version, whose one-byte result is any non-zero value on success.
constexpr bool BiosVersionRead(std::uint8_t result) { return result != 0; }

}  // namespace kmr4150::settings
