// Reading and writing the board group by group: what dump, diff and apply do with a profile.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings_cli/Profile.h"
#include "stop_signals/StopRequest.h"

namespace kmr4150::settings {

// A device call that failed, and the settings it was for; or, with no function, what kept the
// program from the board (the detail says what).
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
  bool save = false;   // saved into flash once the settings are written
};

struct ApplyReport {
  std::vector<std::string> problems;  // the profile does not fit the board: nothing written
  std::vector<Change> changes;        // every setting that differs, in catalogue order
  // The settings whose value on the board the run changed, in the order written: read back,
  // or taken by a setter whose read-back then failed.
  std::vector<const Setting*> written;
  bool saved = false;
  std::optional<CallFailure> failure;
  // The signal that stopped the run before it was through (SIGINT, SIGTERM, SIGHUP), or 0.
  int stoppedBy = 0;

  // Something was written (or, with check, would be): a setting, or the MCU's flash.
  bool Changed(const ApplyOptions& options) const {
    return options.check ? !changes.empty() : !written.empty() || saved;
  }
};

// A value the board holds that a profile cannot set (a code outside its list, a text that is
// not UTF-8, a text the board's SMS coding cannot send), and why.
struct UnsettableValue {
  const Setting* setting = nullptr;
  Value value;
  std::string reason;
};

struct BoardReading {
  std::vector<ProfileEntry> settings;  // every setting a profile can set, in catalogue order
  // The others: a dump leaves them out, so that it always applies to its own board.
  std::vector<UnsettableValue> unsettable;
  std::optional<CallFailure> failure;  // the first read that failed; the rest is then empty
};

// Reads every setting of the catalogue; a stop requested meanwhile ends it after the group in
// flight, with the reading incomplete (the caller asks the stop).
BoardReading ReadBoard(const StopRequest& stop);

// Reads the groups that the profile names, checks what the profile asks against them, and
// writes the groups that differ, each read back to confirm it. A group whose setter takes
// several settings is written whole, its other members as the board holds them. Stops at the
// first device call that fails. A stop requested meanwhile ends it after the group in flight
// (read, or written and read back), with stoppedBy set: nothing more is written.
ApplyReport Apply(const Profile& profile, const ApplyOptions& options, const StopRequest& stop);

}  // namespace kmr4150::settings
