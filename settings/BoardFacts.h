// What a board reports about itself and no setting changes: kept beside a profile's settings
// so that one can tell which board it came from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kmr4150::settings {

// Each value is empty when its device call failed.
struct BoardFacts {
  std::optional<std::string> biosVersion;
  std::optional<std::int32_t> mcuVersion;
  std::optional<std::int32_t> hardwareRevision;  // 0 is revision A
  std::optional<std::string> imei;
};

BoardFacts ReadBoardFacts();

}  // namespace kmr4150::settings
