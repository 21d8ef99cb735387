// The one simulated board of the process: its model, the journal of calls and
// the notifier, behind one mutex. Every device function enters through Handle().
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BoardModel.h"
#include "ControlSocket.h"
#include "Journal.h"
#include "Notifier.h"
#include "StateFile.h"

namespace kmr4150::board {

class Board {
 public:
  static Board& Instance();

  enum class Access {
    kConnected,  // an MCU function: answers only while connected
    kAlways,     // answered by the library itself
  };

  // What a call does to what the programs on one state file share (see StateFile).
  enum class Effect {
    kChanges,  // may change it (a setting, the flash copy): waits for the state file's lock
    kReads,    // leaves it as it is: reads the file without waiting, unless a failure of the
               // function is to be counted off, which is a change
  };

  struct Call {
    std::string_view function;
    std::vector<std::int64_t> args;  // inputs passed by value, in order
    std::string text;                // text argument of a text setter
    Access access = Access::kConnected;
    Effect effect = Effect::kChanges;
  };

  // Records the call; then a forced failure or a missing connection refuses it
  // with its failure result; otherwise action decides: true gives 1, false 0.
  std::int32_t Handle(Call call, const std::function<bool(BoardModel&)>& action);

  // Runs f on the model under the board's lock, for the control interface: on what the board
  // has in this process alone (the connection, the clock, the accelerometer).
  template <typename F>
  auto WithModel(F&& f) {
    std::lock_guard lock(mutex_);
    return std::forward<F>(f)(model_);
  }
  // Runs f on the model under the board's lock as one change on the shared board: nullopt when
  // its change stays, else why not (the state file's lock, damage or save), the change undone.
  std::optional<std::string> Change(const std::function<void(BoardModel&)>& f);

  std::vector<sim::JournalEntry> Journal();
  void ClearJournal();
  void Reset();

  board::Notifier& Notifier() { return notifier_; }

 private:
  Board();

  // A reading's answer, with the board's lock held: on the model brought up to the state file
  // without its lock; nullopt when the call counts a failure off and so is a change.
  std::optional<std::int32_t> Read(const Call& call,
                                   const std::function<bool(BoardModel&)>& action);

  std::mutex mutex_;
  BoardModel model_;
  board::Journal journal_;
  std::unique_ptr<StateFile> stateFile_;
  board::Notifier notifier_;  // its thread stops before the rest goes
  // Last: stops first, as its commands use everything above.
  std::unique_ptr<ControlSocket> controlSocket_ = ControlSocket::FromEnvironment();
};

}  // namespace kmr4150::board
