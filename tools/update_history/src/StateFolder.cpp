#include "update_history/StateFolder.h"

#include <algorithm>
#include <filesystem>

#include "files/FileLock.h"
#include "files/FileReplace.h"
#include "files/Folder.h"

namespace kmr4150::history {
namespace {

constexpr std::string_view kRecordPrefix = "mcu-firmware-record.";
constexpr std::string_view kRecordSuffix = ".json";
constexpr std::string_view kImageCopyPrefix = "mcu-firmware-image.";
constexpr std::string_view kSignatureSuffix = ".minisig";

std::string FileNameOf(std::string_view serial) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string name;
  for (const char c : serial) {
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_') {
      name += c;
    } else {
      name.append("%").append(1, kHex[byte >> 4]).append(1, kHex[byte & 0xF]);
    }
  }
  return name;
}

std::string RecordProblem(const std::string& path, const RecordRead& read) {
  return "the firmware record " + path + " " + read.reason;
}

}  // namespace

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

RecordChange RecordChange::RunsVerifiedImage(std::string serial, FirmwareRecord image) {
  RecordChange change;
  change.kind = Kind::kWritten;
  change.serial = std::move(serial);
  change.written = std::move(image);
  return change;
}

McuRecord Changed(McuRecord record, const RecordChange& change) {
  switch (change.kind) {
    case RecordChange::Kind::kNone:
      break;
    case RecordChange::Kind::kWritten:
      record.lastUpdate = change.written;
      record.securityVersion = std::max(record.securityVersion, change.written.securityVersion);
      record.flashChangedSince.reset();
      break;
    case RecordChange::Kind::kFlashChanged:
      record.flashChangedSince = change.change;
      break;
    case RecordChange::Kind::kFlashUnchanged:
      record.flashChangedSince = change.before;
      break;
  }
  record.serial = change.serial;
  return record;
}

StateFolder::StateFolder(std::string path, std::chrono::milliseconds lockTimeout, FileWriter write)
    : path_(std::move(path)), lockTimeout_(lockTimeout), write_(std::move(write)) {}

std::string StateFolder::RecordPath(std::string_view serial) const {
  return path_ + "/" + std::string(kRecordPrefix) + FileNameOf(serial) + std::string(kRecordSuffix);
}

std::string StateFolder::ImageCopyPath(std::string_view serial, std::string_view sha256) const {
  return path_ + "/" + std::string(kImageCopyPrefix) + FileNameOf(serial) + "." +
         FileNameOf(sha256) + ".bin";
}

void StateFolder::RemoveImageCopies(std::string_view serial, const std::string& kept) const {
  // The serial is escaped, so "A." never begins the copies of another MCU ("A%2EB.").
  const std::string prefix = std::string(kImageCopyPrefix) + FileNameOf(serial) + ".";
  std::error_code error;
  std::vector<std::filesystem::path> old;
  for (const auto& entry : std::filesystem::directory_iterator(path_, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) && name != kept && name != kept + std::string(kSignatureSuffix)) {
      old.push_back(entry.path());
    }
  }
  for (const auto& path : old) std::filesystem::remove(path, error);  // a link, not its target
}

std::optional<std::string> StateFolder::KeepImageCopy(
    const std::string& serial, const std::string& sha256, std::span<const std::uint8_t> image,
    const std::optional<std::string>& signature) const {
  const std::string path = ImageCopyPath(serial, sha256);
  const std::string signaturePath = path + std::string(kSignatureSuffix);
  std::optional<std::string> problem =
      Write(path, {reinterpret_cast<const char*>(image.data()), image.size()});
  if (!problem && signature) problem = Write(signaturePath, *signature);
  if (!problem && !signature) {
    std::error_code error;
    std::filesystem::remove(signaturePath, error);
  }
  // Old copies are named by their images' SHA-256, so one left behind is never taken for
  // another; a half-kept copy is not left at all.
  RemoveImageCopies(serial, problem ? "" : std::filesystem::path(path).filename().string());
  return problem;
}

std::optional<std::string> StateFolder::Write(const std::string& path,
                                              std::string_view content) const {
  const auto reason = write_ ? write_(path, content) : files::WriteFile(path, content);
  if (reason) return "cannot write " + path + ": " + *reason;
  return std::nullopt;
}

std::optional<std::string> StateFolder::Prepare() const {
  if (const auto reason = files::MakeFolder(path_)) return "cannot make " + path_ + ": " + *reason;
  const HistoryRead history = History();
  if (history.status == HistoryRead::Status::kDamaged) {
    return "the update history " + HistoryPath() + " " + history.reason;
  }
  if (const RecordRead single = ReadRecord(SingleRecordPath());
      single.status == RecordRead::Status::kDamaged) {
    return RecordProblem(SingleRecordPath(), single);
  }
  if (const auto reason = files::CheckReplaceable(HistoryPath())) {
    return "cannot replace " + HistoryPath() + ": " + *reason;
  }
  return std::nullopt;
}

RecordRead StateFolder::Record(const std::string& serial) const {
  RecordRead own = ReadRecord(RecordPath(serial));
  if (own.status != RecordRead::Status::kNone) return own;
  RecordRead single = ReadRecord(SingleRecordPath());
  if (single.status == RecordRead::Status::kRead && single.record.serial != serial) return own;
  return single;
}

std::vector<StateFolder::NamedRecord> StateFolder::Records() const {
  std::vector<NamedRecord> records;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(path_, error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > kRecordPrefix.size() + kRecordSuffix.size() &&
        name.starts_with(kRecordPrefix) && name.ends_with(kRecordSuffix)) {
      records.push_back({entry.path().string(), ReadRecord(entry.path().string())});
    }
  }
  std::sort(records.begin(), records.end(),
            [](const NamedRecord& a, const NamedRecord& b) { return a.path < b.path; });
  if (RecordRead single = ReadRecord(SingleRecordPath());
      single.status != RecordRead::Status::kNone) {
    records.push_back({SingleRecordPath(), std::move(single)});
  }
  return records;
}

std::optional<std::string> StateFolder::WriteRecord(const McuRecord& record) const {
  if (const auto problem = Write(RecordPath(record.serial), RecordText(record))) return problem;
  // The MCU's own record now holds what the single record said of it.
  if (const RecordRead single = ReadRecord(SingleRecordPath());
      single.status == RecordRead::Status::kRead && single.record.serial == record.serial) {
    std::error_code error;
    std::filesystem::remove(SingleRecordPath(), error);
  }
  return std::nullopt;
}

std::optional<std::string> StateFolder::MarkFlashChange(
    const std::string& serial, const FlashChange& mark, std::optional<FlashChange>& before,
    const std::function<void()>& whileWaiting) const {
  if (const auto reason = files::MakeFolder(path_)) return "cannot make " + path_ + ": " + *reason;
  const files::FileLock lock = files::FileLock::Acquire(LockPath(), lockTimeout_, whileWaiting);
  if (!lock.Held()) return lock.Reason();
  const RecordRead read = Record(serial);
  if (read.status == RecordRead::Status::kDamaged) {
    return RecordProblem(RecordPath(serial), read);
  }
  McuRecord record = read.record;
  before = record.flashChangedSince;
  record.serial = serial;
  record.flashChangedSince = mark;
  return WriteRecord(record);
}

std::optional<std::string> StateFolder::RecordAttempt(
    const Json& entry, const RecordChange& change,
    const std::function<void()>& whileWaiting) const {
  if (const auto reason = files::MakeFolder(path_)) return "cannot make " + path_ + ": " + *reason;
  const files::FileLock lock = files::FileLock::Acquire(LockPath(), lockTimeout_, whileWaiting);
  if (!lock.Held()) return lock.Reason();

  // Read again under the lock: what was checked before the update may have changed since.
  const HistoryRead history = History();
  if (history.status == HistoryRead::Status::kDamaged) {
    return "the update history " + HistoryPath() + " " + history.reason;
  }
  const std::string line = EntryLine(entry);
  if (line.empty()) return std::string("the attempt has no entry of the history's form");
  if (const auto problem = Write(HistoryPath(), HistoryWith(history.entries, line))) {
    return problem;
  }
  if (change.kind == RecordChange::Kind::kNone || change.serial.empty()) return std::nullopt;
  const RecordRead read = Record(change.serial);
  if (read.status == RecordRead::Status::kDamaged) {
    return RecordProblem(RecordPath(change.serial), read);
  }
  return WriteRecord(Changed(read.record, change));
}

}  // namespace kmr4150::history
