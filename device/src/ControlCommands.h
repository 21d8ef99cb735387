// The lines a user or a test sends the simulated board from outside (see ControlSocket):
//   alarm FLAGS               raises the system alarm notification
//   battery CODE              raises the battery alarm notification
//   key                       raises the sleep-key notification
//   set GETTER VALUE...       what a getter reports from now on, e.g.
//                             set GetBackupBatteryVoltage 3650
//   fail GETTER [TIMES]       the getter's calls fail, the next TIMES (at least 1) or until
//                             cleared
//   clear [GETTER]            the getter's calls (without one: every call) succeed again; a
//                             name that fail refuses is refused
// On a board with a state file, what set, fail and clear change reaches every program on it,
// and a change the file does not keep is answered with why, naming the file.
// Numbers are decimal 32-bit integers. The reply is "ok" or "error: " and the reason.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kmr4150::board {

// The first word of every command above.
inline constexpr std::array<std::string_view, 6> kControlCommandNames{"alarm", "battery", "key",
                                                                      "set",   "fail",    "clear"};

std::string RunControlLine(std::string_view line);

}  // namespace kmr4150::board
