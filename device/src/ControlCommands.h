// The lines a user or a test sends the simulated board from outside (see ControlSocket):
//   alarm FLAGS               raises the system alarm notification
//   battery CODE              raises the battery alarm notification
//   key                       raises the sleep-key notification
//   set GETTER VALUE...       what a getter reports from now on, e.g.
//                             set GetBackupBatteryVoltage 3650
// Numbers are decimal 32-bit integers. The reply is "ok" or "error: " and the reason.
#pragma once

#include <string>
#include <string_view>

namespace kmr4150::board {

std::string RunControlLine(std::string_view line);

}  // namespace kmr4150::board
