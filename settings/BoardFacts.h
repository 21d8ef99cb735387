// What a board reports about itself and no setting changes: kept beside a profile's settings
// so that one can tell which board it came from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "CallOutcome.h"

namespace kmr4150::settings {

// Each value is empty when its device call failed.
struct BoardFacts {
  std::optional<std::string> biosVersion;
  std::optional<std::int32_t> mcuVersion;
  std::optional<std::int32_t> hardwareRevision;  // 0 is revision A
  std::optional<std::string> imei;
};

BoardFacts ReadBoardFacts();
// Each of the two texts on its own, with the call that read it, as the "Config 1" and "Tracker"
// pages and kmr4150-status show them.
struct TextRead {
  CallOutcome outcome;
  std::string text;  // empty when the call failed
};
TextRead ReadBiosVersion();
TextRead ReadImei();

}  // namespace kmr4150::settings
