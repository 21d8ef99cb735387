// IPv4 addresses as dotted decimal text, as the device reports and takes them: the one reader
// of such texts, for the setup pages and the settings profiles alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kmr4150::settings {

// The address in a dotted decimal text as the device reports it, first number in the most
// significant byte. Read like "%d.%d.%d.%d": blanks and a sign before each number are
// taken, reading stops at the first part that does not fit, a missing part counts as 0,
// and each number is taken as its low 8 bits (300 is 44), however long it is.
std::uint32_t ParseDottedAddress(std::string_view text);

// The address as the device takes it: "%d.%d.%d.%d", first number the most significant byte.
std::string FormatDottedAddress(std::uint32_t address);

// Four numbers 0 to 255 without leading zeros or anything else, separated by dots: the form a
// page sends and the device reports, so that a value read back compares equal to the one
// written. That is exactly the text that formatting what it reads gives back.
bool IsCanonicalAddress(std::string_view text);

}  // namespace kmr4150::settings
