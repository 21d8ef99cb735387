// The folder of the vehicle's update history and firmware record, and the one way to change
// them: under a lock of its own, so that two updaters at once (on two MCUs) never lose or
// interleave an attempt.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "update_history/FirmwareRecord.h"
#include "update_history/UpdateHistory.h"

namespace kmr4150::history {

// The folder given on the command line, else the first of systemd's $STATE_DIRECTORY (as a
// unit with StateDirectory= gets it; null or empty: none), else the build's KMR_STATE_DIR.
std::string ChooseStateFolder(const std::optional<std::string>& given,
                              const char* stateDirectoryVariable);

// What an attempt does to the record besides its line in the history.
struct RecordChange {
  enum class Kind {
    kNone,          // the flash was not changed
    kWritten,       // a verified, finished update: `written` replaces the record
    kFlashChanged,  // the flash may have changed without an update finishing
  };
  Kind kind = Kind::kNone;
  FirmwareRecord written;
  FirmwareRecord::FlashChange change;
};

class StateFolder {
 public:
  // How long an attempt waits for another updater to finish recording its own.
  static constexpr std::chrono::milliseconds kLockTimeout{5000};

  explicit StateFolder(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }
  std::string HistoryPath() const { return path_ + "/mcu-update-history.jsonl"; }
  std::string RecordPath() const { return path_ + "/mcu-firmware-record.json"; }
  std::string LockPath() const { return path_ + "/mcu-update.lock"; }

  // Before an update: makes the folder when it is missing (not its parents) and makes sure that
  // the history and the record can be read and replaced. nullopt when they can; otherwise why
  // not.
  std::optional<std::string> Prepare() const;

  // Appends `entry` (see UpdateHistory.h) to the history and applies `change` to the record,
  // holding the folder's lock, waited for at most kLockTimeout (whileWaiting is called once
  // when another holds it). nullopt when both are written; otherwise why not.
  std::optional<std::string> RecordAttempt(const Json& entry, const RecordChange& change,
                                           const std::function<void()>& whileWaiting = {}) const;

  HistoryRead History() const { return ReadHistory(HistoryPath()); }
  RecordRead Record() const { return ReadRecord(RecordPath()); }

 private:
  std::string path_;
};

}  // namespace kmr4150::history
