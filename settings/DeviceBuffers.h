// The sizes of the buffers the device writes its texts into, terminator included.
#pragma once

#include <cstddef>

namespace kmr4150::settings {

inline constexpr std::size_t kApnBuffer = 65;
inline constexpr std::size_t kAddressBuffer = 17;  // a dotted IPv4 address
inline constexpr std::size_t kMachineNameBuffer = 16;
inline constexpr std::size_t kPhoneNumberBuffer = 20;
inline constexpr std::size_t kSmsAsciiBuffer = 128;
inline constexpr std::size_t kSmsUnicodeBuffer = 64;  // in UTF-16 units
// The BIOS version and the IMEI.
inline constexpr std::size_t kShortTextBuffer = 32;

}  // namespace kmr4150::settings
