// Reading and writing the board group by group: what dump, diff and apply do with a profile.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings_cli/Profile.h"

namespace kmr4150::settings {

// A device call that failed, and the settings it was for.
struct CallFailure {
  std::string function;
  std::int32_t result = 0;
  std::vector<const Setting*> settings;
  std::string detail;  // what went wrong beyond the result, e.g. a value read back
};

struct Change {
  const Setting* setting = nullptr;
  Value board;    // what the board held
  Value profile;  // what the profile asks for
};

struct ApplyOptions {
  bool check = false;  // write nothing, only say what would change
  bool save = false;   // SetFlashUpdate once the settings are written
};

struct ApplyReport {
  std::vector<std::string> problems;    // the profile does not fit the board: nothing written
  std::vector<Change> changes;          // every setting that differs, in catalogue order
  std::vector<const Setting*> written;  // written and read back, in the order written
  bool saved = false;
  std::optional<CallFailure> failure;

  // Something was written (or, with check, would be).
  bool Changed(const ApplyOptions& options) const {
    return options.check ? !changes.empty() : !written.empty();
  }
};

struct BoardReading {
  std::vector<ProfileEntry> settings;  // every setting, in catalogue order
  std::optional<CallFailure> failure;  // the first read that failed; settings are then empty
};

// Reads every setting of the catalogue.
BoardReading ReadBoard();

// Reads the groups that the profile names, checks what the profile asks against them, and
// writes the groups that differ, each read back to confirm it. A group whose setter takes
// several settings is written whole, its other members as the board holds them. Stops at the
// first device call that fails.
ApplyReport Apply(const Profile& profile, const ApplyOptions& options);

}  // namespace kmr4150::settings
