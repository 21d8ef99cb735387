#include "StateFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace kmr4150::board {

// Absent members keep their defaults, so a file of an older board still loads.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(
    Settings, wwan1Power, wwan1Wakeup, wwan2Power, wifi1, wifi2, wifiExtra1, wifiExtra2, bt1, bt2,
    gps, watchdogEnabled, watchdogTimeout, gpo1, gpo2, gpo3, gpo4, wwan1Sim, wwan2Sim, programLed,
    wakeOnLan, external12V, external5V, voltageLevel, powerOffTime, powerOnTime, delayOff, delayOn,
    alarmHour, alarmMinute, alarmSecond, rtcAlarm, apn, dns, serverIp, serverPort, machineName,
    phoneNumbers, tracker, trackerMode, trackerDelay, trackerResponse, trackerThreshtap,
    trackerAngle, sms, smsCoding, smsMessage)

namespace {

void Warn(const std::string& path, const std::string& what) {
  std::fprintf(stderr, "KMR4150 simulated board: state file %s: %s\n", path.c_str(), what.c_str());
}

}  // namespace

bool StateFile::Stamp::operator==(const Stamp& other) const {
  return inode == other.inode && size == other.size && modified.tv_sec == other.modified.tv_sec &&
         modified.tv_nsec == other.modified.tv_nsec;
}

std::unique_ptr<StateFile> StateFile::FromEnvironment() {
  const char* path = std::getenv(kStateFileVariable);
  if (path == nullptr || *path == '\0') return nullptr;
  return std::make_unique<StateFile>(path);
}

StateFile::StateFile(std::string path) : path_(std::move(path)) {
  const std::string lockPath = path_ + ".lock";
  lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (lockFd_ < 0) Warn(path_, "cannot open " + lockPath + ", not locking");
}

StateFile::~StateFile() {
  if (lockFd_ >= 0) ::close(lockFd_);
}

void StateFile::Lock() {
  if (lockFd_ < 0) return;
  while (::flock(lockFd_, LOCK_EX) != 0 && errno == EINTR) {
  }
}

void StateFile::Unlock() {
  if (lockFd_ >= 0) ::flock(lockFd_, LOCK_UN);
}

StateFile::Stamp StateFile::CurrentStamp() const {
  struct stat status {};
  if (::stat(path_.c_str(), &status) != 0) return {};
  return {status.st_ino, status.st_size, status.st_mtim};
}

void StateFile::LoadIfReplaced(BoardModel& model) {
  const Stamp stamp = CurrentStamp();
  if (stamp == seen_) return;
  seen_ = stamp;
  if (stamp.size < 0) return;  // no file yet: the board keeps what it has
  std::ifstream file(path_, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  try {
    const auto state = nlohmann::json::parse(content.str());
    model.Settings() = state.at("settings").get<Settings>();
    model.SetFlash(state.at("flash").get<Settings>());
  } catch (const nlohmann::json::exception& error) {
    Warn(path_, std::string("ignored, ") + error.what());
  }
}

void StateFile::Save(const BoardModel& model) {
  const nlohmann::json state{{"settings", model.Settings()}, {"flash", model.Flash()}};
  const std::string temp = path_ + ".tmp";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file << state.dump(2) << '\n';
    if (!file.flush()) {
      Warn(path_, "cannot write " + temp);
      return;
    }
  }
  if (std::rename(temp.c_str(), path_.c_str()) != 0) {
    Warn(path_, "cannot replace it");
    std::remove(temp.c_str());
    return;
  }
  seen_ = CurrentStamp();
}

StateFile::Session::Session(StateFile& file, BoardModel& model) : file_(file), model_(model) {
  file_.Lock();
  file_.LoadIfReplaced(model_);
  settings_ = model_.Settings();
  flash_ = model_.Flash();
}

StateFile::Session::~Session() {
  if (!(model_.Settings() == settings_ && model_.Flash() == flash_)) file_.Save(model_);
  file_.Unlock();
}

}  // namespace kmr4150::board
