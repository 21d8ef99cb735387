// The simulated board's settings, their flash copy, its facts, the readings set from outside and
// the calls made to fail, kept in a file, so that several programs (the utility,
// kmr4150-settings, kmr4150-status, a script) see one board, as they do a real one. Named by the
// environment variable KMR4150_SIM_STATE; without it the board lives in its process alone.
//
// Every device call is one Session: it takes the lock "<file>.lock", reloads the file if it was
// replaced since, and, if the call changed what the file keeps (also a failure counted off),
// replaces the file
// before the lock is released. The call fails, and says why on the standard error stream naming
// the file, when the lock is not granted within a few seconds, when the file is damaged (it is
// then left as it is, never replaced by defaults, until someone mends or removes it), or when
// its change could not be saved (the board then keeps what it had before the call).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "BoardSettings.h"
#include "StateCodec.h"
#include "files/FileLock.h"

namespace kmr4150::board {

inline constexpr const char* kStateFileVariable = "KMR4150_SIM_STATE";

class StateFile {
 public:
  // Another program's call takes milliseconds; one that holds the lock longer is stuck.
  static constexpr std::chrono::milliseconds kLockTimeout{5'000};

  // The file the environment names, or nullptr.
  static std::unique_ptr<StateFile> FromEnvironment();

  explicit StateFile(std::string path, std::chrono::milliseconds lockTimeout = kLockTimeout);
  StateFile(const StateFile&) = delete;
  StateFile& operator=(const StateFile&) = delete;

  // One device call on the shared board, from construction to destruction, on what the board
  // keeps in the file.
  class Session {
   public:
    // Takes the lock and brings the board up to the file.
    Session(StateFile& file, StoredBoard& board);
    // Keeps the change, unless Keep() was called.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Whether the call may go on: the lock is held and the file, if there is one, is sound.
    bool Ready() const { return ready_; }
    // Saves what changed since the start. False when the session is not ready or the change
    // could not be saved; the board is then back as it was at the start.
    bool Keep();
    // Why the call fails, once Ready() or Keep() said false: the lock, the damage or the save.
    const std::string& Failure() const { return failure_; }

   private:
    StateFile& file_;
    StoredBoard& board_;
    StoredBoard before_;
    files::FileLock lock_;
    bool ready_ = false;
    bool kept_ = false;
    std::string failure_;
  };

  // The next session reads the file whether or not it changed.
  void Forget();

 private:
  struct Stamp {
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    bool operator==(const Stamp& other) const;
  };

  // False when the file is damaged (damage_ says why).
  bool LoadIfReplaced(StoredBoard& board);
  // The reason when the change could not be saved.
  std::optional<std::string> Save(const StoredBoard& stored);
  Stamp CurrentStamp() const;
  void Warn(const std::string& what) const;

  std::string path_;
  std::chrono::milliseconds lockTimeout_;
  Stamp seen_;
  std::string damage_;  // why the file as last seen is refused; empty while it is sound
};

}  // namespace kmr4150::board
