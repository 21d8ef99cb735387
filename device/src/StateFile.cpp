#include "StateFile.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "files/FileReplace.h"
#include "files/RegularFileRead.h"

namespace kmr4150::board {

bool StateFile::Stamp::operator==(const Stamp& other) const {
  return inode == other.inode && size == other.size && modified.tv_sec == other.modified.tv_sec &&
         modified.tv_nsec == other.modified.tv_nsec;
}

std::unique_ptr<StateFile> StateFile::FromEnvironment() {
  const char* path = std::getenv(kStateFileVariable);
  if (path == nullptr || *path == '\0') return nullptr;
  return std::make_unique<StateFile>(path);
}

StateFile::StateFile(std::string path, std::chrono::milliseconds lockTimeout)
    : path_(std::move(path)), lockTimeout_(lockTimeout) {}

void StateFile::Forget() {
  seen_ = {};
  damage_.clear();
}

void StateFile::Warn(const std::string& what) const {
  std::fprintf(stderr, "KMR4150 simulated board: state file %s: %s\n", path_.c_str(), what.c_str());
}

StateFile::Stamp StateFile::CurrentStamp() const {
  struct stat status {};
  if (::stat(path_.c_str(), &status) != 0) return {};
  return {status.st_ino, status.st_size, status.st_mtim};
}

bool StateFile::LoadIfReplaced(StoredBoard& board) {
  const Stamp stamp = CurrentStamp();
  if (stamp == seen_) return damage_.empty();
  seen_ = stamp;
  damage_.clear();
  const files::FileRead file = files::ReadRegularFile(path_, kMaxStateFileBytes);
  if (file.status == files::FileRead::Status::kMissing) return true;  // the board keeps its own
  if (!file.Read()) {
    damage_ = file.reason;
  } else if (DecodedState decoded = DecodeState(file.content); !decoded.state) {
    damage_ = decoded.error;
  } else {
    board = std::move(*decoded.state);
    return true;
  }
  // Said once for what the file is now; every call fails until it changes.
  Warn("refused, every call fails until it is mended or removed: " + damage_);
  return false;
}

std::optional<std::string> StateFile::Save(const StoredBoard& stored) {
  const std::string content = EncodeState(stored);
  std::optional<std::string> failure;
  if (content.size() > kMaxStateFileBytes) {
    failure = "it would be larger than " + std::to_string(kMaxStateFileBytes) + " bytes";
  } else {
    failure = files::WriteFile(path_, content);
  }
  if (failure) {
    Warn("cannot save the change, the call fails: " + *failure);
    return failure;
  }
  seen_ = CurrentStamp();
  return std::nullopt;
}

std::string StateFile::Refused() const {
  return "the state file " + path_ + " is refused: " + damage_;
}

std::optional<std::string> StateFile::Read(StoredBoard& board) {
  if (LoadIfReplaced(board)) return std::nullopt;
  return Refused();
}

StateFile::Session::Session(StateFile& file)
    : file_(file), lock_(files::FileLock::Acquire(file.path_ + ".lock", file.lockTimeout_)) {
  if (!lock_.Held()) {
    file_.Warn(lock_.Reason() + "; the call fails");
    failure_ = lock_.Reason();
  }
}

bool StateFile::Session::Begin(StoredBoard& board) {
  if (!lock_.Held()) return false;
  if (!file_.LoadIfReplaced(board)) {
    failure_ = file_.Refused();
    return false;
  }
  board_ = &board;
  before_ = board;
  return true;
}

bool StateFile::Session::Keep() {
  if (board_ == nullptr) return false;
  if (*board_ == before_) return true;
  const auto failure = file_.Save(*board_);
  if (!failure) return true;
  failure_ = "cannot save the state file " + file_.path_ + ": " + *failure;
  *board_ = before_;
  return false;
}

}  // namespace kmr4150::board
