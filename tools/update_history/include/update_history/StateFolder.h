// The folder of the vehicle's update history and its MCUs' firmware records, and the one way to
// change them: under a lock of its own, so that two updaters at once (on two MCUs) never lose or
// interleave an attempt. Each MCU has a record of its own, named by its serial.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "update_history/FirmwareRecord.h"
#include "update_history/UpdateHistory.h"

namespace kmr4150::history {

// The folder given on the command line, else the first of systemd's $STATE_DIRECTORY (as a
// unit with StateDirectory= gets it; null or empty: none), else the build's KMR_STATE_DIR.
std::string ChooseStateFolder(const std::optional<std::string>& given,
                              const char* stateDirectoryVariable);

// What an attempt does to its MCU's record besides its line in the history.
struct RecordChange {
  enum class Kind {
    kNone,            // the record is left as it is
    kWritten,         // the MCU verifiably runs `written`: its last verified update, mark cleared
    kFlashChanged,    // the flash may have changed without an update finishing: `change` marks it
    kFlashUnchanged,  // the attempt's mark is taken back, since no erase was sent: `before` again
  };
  Kind kind = Kind::kNone;
  std::string serial{};  // the MCU's, printable; empty: the MCU reports none, it has no record
  FirmwareRecord written{};
  FlashChange change{};
  std::optional<FlashChange> before{};

  // The one way to record that the MCU with `serial` verifiably runs an image (its SHA-256,
  // version text and security version in `image`): a finished, verified update or a read-back
  // that matched. Its security version raises the MCU's highest.
  static RecordChange RunsVerifiedImage(std::string serial, FirmwareRecord image);
};

// The record `change` leaves of `record` (of its MCU).
McuRecord Changed(McuRecord record, const RecordChange& change);

class StateFolder {
 public:
  // How long an attempt waits for another updater to finish recording its own.
  static constexpr std::chrono::milliseconds kLockTimeout{5000};
  // Replaces one of the folder's files whole (files::WriteFile); nullopt when written, else why
  // not. A test gives one that finds the disk full.
  using FileWriter =
      std::function<std::optional<std::string>(const std::string& path, std::string_view content)>;

  explicit StateFolder(std::string path, std::chrono::milliseconds lockTimeout = kLockTimeout,
                       FileWriter write = {});

  const std::string& Path() const { return path_; }
  std::string HistoryPath() const { return path_ + "/mcu-update-history.jsonl"; }
  std::string LockPath() const { return path_ + "/mcu-update.lock"; }
  // The record of the MCU with this (printable) serial: mcu-firmware-record.SERIAL.json, with
  // every byte but letters, digits, '-' and '_' written as %XX.
  std::string RecordPath(std::string_view serial) const;
  // The copy of the image that the MCU with this serial verifiably runs, by its SHA-256:
  // mcu-firmware-image.SERIAL.SHA256.bin (SERIAL as in RecordPath), its signature beside it as
  // .bin.minisig. A rollback flashes it back, whichever road put the image on the MCU.
  std::string ImageCopyPath(std::string_view serial, std::string_view sha256) const;
  // The single record of older updaters, read as the record of the MCU it names until that MCU's
  // own record replaces it.
  std::string SingleRecordPath() const { return path_ + "/mcu-firmware-record.json"; }

  // Before an update: makes the folder when it is missing (not its parents) and makes sure that
  // the history and the single record of older updaters can be read and the history replaced.
  // nullopt when they can; otherwise why not.
  std::optional<std::string> Prepare() const;

  // Before an attempt may change the flash of the MCU with `serial`: writes `mark` on its
  // record, holding the lock. `before` gets the mark the record held. nullopt when written;
  // otherwise why not, and the attempt must not go on.
  std::optional<std::string> MarkFlashChange(const std::string& serial, const FlashChange& mark,
                                             std::optional<FlashChange>& before,
                                             const std::function<void()>& whileWaiting = {}) const;

  // Appends `entry` (see UpdateHistory.h) to the history and applies `change` to its MCU's
  // record, holding the folder's lock, waited for at most its bound (whileWaiting is called once
  // when another holds it). nullopt when both are written; otherwise why not.
  std::optional<std::string> RecordAttempt(const Json& entry, const RecordChange& change,
                                           const std::function<void()>& whileWaiting = {}) const;

  // After the record of the MCU with `serial` says that it runs the image `sha256`: keeps
  // `image`, and `signature` (its signature file as checked) when there is one, as that MCU's
  // copy, and removes its copies of the images it ran before. nullopt when kept; otherwise why
  // not, and that MCU has no copy left.
  std::optional<std::string> KeepImageCopy(const std::string& serial, const std::string& sha256,
                                           std::span<const std::uint8_t> image,
                                           const std::optional<std::string>& signature) const;

  HistoryRead History() const { return ReadHistory(HistoryPath()); }
  // The record of the MCU with this serial: its own, else the single record when that names it.
  RecordRead Record(const std::string& serial) const;
  // Every record in the folder, the single one (if any) last: each with its path.
  struct NamedRecord {
    std::string path;
    RecordRead read;
  };
  std::vector<NamedRecord> Records() const;

 private:
  // Writes the record of `record.serial`, superseding the single record when it names the MCU.
  std::optional<std::string> WriteRecord(const McuRecord& record) const;
  // Removes the image copies of the MCU with `serial` but `kept` (a file name, or "").
  void RemoveImageCopies(std::string_view serial, const std::string& kept) const;
  std::optional<std::string> Write(const std::string& path, std::string_view content) const;

  std::string path_;
  std::chrono::milliseconds lockTimeout_;
  FileWriter write_;
};

}  // namespace kmr4150::history
