#include "update_history/StateFolder.h"

#include "files/FileLock.h"
#include "files/FileReplace.h"
#include "files/Folder.h"

namespace kmr4150::history {

std::string ChooseStateFolder(const std::optional<std::string>& given,
                              const char* stateDirectoryVariable) {
  if (given) return *given;
  if (stateDirectoryVariable != nullptr && *stateDirectoryVariable != '\0') {
    // systemd separates the folders of several StateDirectory= names with colons.
    const std::string folders(stateDirectoryVariable);
    return folders.substr(0, folders.find(':'));
  }
  return KMR_STATE_DIR;
}

std::optional<std::string> StateFolder::Prepare() const {
  if (const auto reason = files::MakeFolder(path_)) return "cannot make " + path_ + ": " + *reason;
  const HistoryRead history = History();
  if (history.status == HistoryRead::Status::kDamaged) {
    return "the update history " + HistoryPath() + " " + history.reason;
  }
  const RecordRead record = Record();
  if (record.status == RecordRead::Status::kDamaged) {
    return "the firmware record " + RecordPath() + " " + record.reason;
  }
  for (const std::string& path : {HistoryPath(), RecordPath()}) {
    if (const auto reason = files::CheckReplaceable(path)) {
      return "cannot replace " + path + ": " + *reason;
    }
  }
  return std::nullopt;
}

std::optional<std::string> StateFolder::RecordAttempt(
    const Json& entry, const RecordChange& change,
    const std::function<void()>& whileWaiting) const {
  if (const auto reason = files::MakeFolder(path_)) return "cannot make " + path_ + ": " + *reason;
  const files::FileLock lock = files::FileLock::Acquire(LockPath(), kLockTimeout, whileWaiting);
  if (!lock.Held()) return lock.Reason();

  const HistoryRead history = History();
  if (history.status == HistoryRead::Status::kDamaged) {
    return "the update history " + HistoryPath() + " " + history.reason;
  }
  const std::string line = EntryLine(entry);
  if (line.empty()) return std::string("the attempt has no entry of the history's form");
  if (const auto reason = files::WriteFile(HistoryPath(), HistoryWith(history.entries, line))) {
    return "cannot write " + HistoryPath() + ": " + *reason;
  }

  std::optional<FirmwareRecord> record;
  if (change.kind == RecordChange::Kind::kWritten) {
    record = change.written;
  } else if (change.kind == RecordChange::Kind::kFlashChanged) {
    RecordRead read = Record();
    if (read.status == RecordRead::Status::kDamaged) {
      return "the firmware record " + RecordPath() + " " + read.reason;
    }
    // Without a record there is nothing it could wrongly vouch for; an earlier change stands.
    if (read.status == RecordRead::Status::kRead && !read.record.flashChangedSince) {
      read.record.flashChangedSince = change.change;
      record = read.record;
    }
  }
  if (record) {
    if (const auto reason = files::WriteFile(RecordPath(), RecordText(*record))) {
      return "cannot write " + RecordPath() + ": " + *reason;
    }
  }
  return std::nullopt;
}

}  // namespace kmr4150::history
