// The simulated board's settings and their flash copy kept in a file, so that several programs
// (the utility, kmr4150-settings, a script) see one board, as they do a real one. Named by the
// environment variable KMR4150_SIM_STATE; without it the board lives in its process alone.
//
// Every device call takes an exclusive lock on "<file>.lock", reloads the file if another
// process has replaced it since, and, if the call changed the settings or their flash copy,
// writes the file anew (temporary file, then rename) before the lock is released.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <memory>
#include <string>

#include "BoardModel.h"

namespace kmr4150::board {

inline constexpr const char* kStateFileVariable = "KMR4150_SIM_STATE";

class StateFile {
 public:
  // The file the environment names, or nullptr.
  static std::unique_ptr<StateFile> FromEnvironment();

  explicit StateFile(std::string path);
  ~StateFile();
  StateFile(const StateFile&) = delete;
  StateFile& operator=(const StateFile&) = delete;

  // One device call on the shared board, from construction to destruction.
  class Session {
   public:
    Session(StateFile& file, BoardModel& model);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

   private:
    StateFile& file_;
    BoardModel& model_;
    Settings settings_;
    Settings flash_;
  };

  // The next session reads the file whether or not it changed.
  void Forget() { seen_ = {}; }

 private:
  struct Stamp {
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    bool operator==(const Stamp& other) const;
  };

  void Lock();
  void Unlock();
  void LoadIfReplaced(BoardModel& model);
  void Save(const BoardModel& model);
  Stamp CurrentStamp() const;

  std::string path_;
  int lockFd_ = -1;
  Stamp seen_;
};

}  // namespace kmr4150::board
