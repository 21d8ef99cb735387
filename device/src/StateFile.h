// The simulated board's settings, their flash copy, its facts, the readings set from outside and
// the calls made to fail, kept in a file, so that several programs (the utility,
// kmr4150-settings, kmr4150-status, a script) see one board, as they do a real one. Named by the
// environment variable KMR4150_SIM_STATE; without it the board lives in its process alone.
//
// The file is only ever replaced whole, so a call that changes nothing in it reads it without
// a lock (Read) and never waits. A call that may change it (a setting, a failure counted off) is
// one Session: it takes the lock "<file>.lock", reloads the file if it was replaced since and,
// if the call changed what the file keeps, replaces the file before the lock is released. The
// call fails, and says why on the standard error stream naming the file, when the lock is not
// granted within a few seconds, when the file is damaged (it is then left as it is, never
// replaced by defaults, until someone mends or removes it), or when its change could not be
// saved (the board then keeps what it had before the call).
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

  // Brings board up to the file, without the lock. nullopt when the file is sound or missing;
  // otherwise why it is refused, naming it.
  std::optional<std::string> Read(StoredBoard& board);

  // One change on the shared board, from construction to destruction, on what the board keeps
  // in the file.
  class Session {
   public:
    // Takes the lock, waiting for it at most the file's bound. Touches no board: a caller that
    // guards its board with a lock of its own takes that one after this, so that no other call
    // of the process waits while this one waits for another program.
    explicit Session(StateFile& file);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Brings the board up to the file: whether the call may go on, the lock held and the file,
    // if there is one, sound.
    bool Begin(StoredBoard& board);
    // Saves what the board changed since Begin. False when Begin said false or the change could
    // not be saved; the board is then back as it was at Begin.
    bool Keep();
    // Why the call fails, once Begin() or Keep() said false: the lock, the damage or the save.
    const std::string& Failure() const { return failure_; }

   private:
    StateFile& file_;
    files::FileLock lock_;
    StoredBoard* board_ = nullptr;  // once Begin said true
    StoredBoard before_;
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
  std::string Refused() const;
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
