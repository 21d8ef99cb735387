// The security version a release carries in its signed trusted comment: the word
// kmr4150-security=N (N a whole number; 0 when there is no such word), as in
// minisign -S -m fw.bin -t "release 2.1 kmr4150-security=3". An MCU is not given an image of a
// lower security version than it was given before unless that is asked for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace kmr4150::updater {

inline constexpr std::string_view kSecurityVersionWord = "kmr4150-security=";

// The security version the comment names, or why it names none that can be used: a value that
// is no whole number (of at most 18 digits) or two words that disagree.
std::variant<std::uint64_t, std::string> SecurityVersionOf(std::string_view trustedComment);

}  // namespace kmr4150::updater
