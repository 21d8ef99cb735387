// Text from outside (a profile's keys and values, a file name, a text the board holds) as a
// message shows it: escaped, so that nothing in it reaches a terminal as a control sequence,
// and cut, so that a huge key makes a line and not a megabyte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kmr4150::settings {

// Enough for any text a setting takes (an SMS text is at most 189 bytes).
inline constexpr std::size_t kShownBytes = 200;

// Escaped as a JSON string's content is (\" \\ \n \u001b), C1 controls too (\u009b), and bytes
// that are not UTF-8 as \xff. Longer than maxBytes, it is cut there with "..." and the text's
// size: aaaa... (1048576 bytes).
std::string ShownText(std::string_view text, std::size_t maxBytes = kShownBytes);

}  // namespace kmr4150::settings
