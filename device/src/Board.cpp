#include "Board.h"

namespace kmr4150::board {

Board::Board() : stateFile_(StateFile::FromEnvironment()) {}

Board& Board::Instance() {
  static Board board;
  return board;
}

namespace {

// The call's result on model: a forced failure or a missing connection refuses it with its
// failure result; otherwise action decides.
std::int32_t Answer(BoardModel& model, const Board::Call& call,
                    const std::function<bool(BoardModel&)>& action) {
  if (const auto failure = TakeFailure(model.Failures(), call.function)) return *failure;
  if (call.access == Board::Access::kConnected && !model.Connected()) return 0;
  return action(model) ? 1 : 0;
}

}  // namespace

std::int32_t Board::Handle(Call call, const std::function<bool(BoardModel&)>& action) {
  {
    std::lock_guard lock(mutex_);
    journal_.Record(
        {std::string(call.function), call.args, call.text, std::chrono::steady_clock::now()});
    if (call.effect == Effect::kReads) {
      if (const auto result = Read(call, action)) return *result;
    }
  }
  // A call on a board that cannot be shared fails as a refusal of the board would: when its
  // state cannot be read, or its change cannot be kept. A failure counted off is kept too.
  std::int32_t result = 0;
  const auto refusal = Change([&](BoardModel& model) { result = Answer(model, call, action); });
  return refusal ? 0 : result;
}

std::optional<std::int32_t> Board::Read(const Call& call,
                                        const std::function<bool(BoardModel&)>& action) {
  if (stateFile_) {
    if (stateFile_->Read(model_.Stored())) return 0;  // refused, as the board refusing would
    if (CountsOff(model_.Failures(), call.function)) return std::nullopt;
  }
  return Answer(model_, call, action);
}

std::optional<std::string> Board::Change(const std::function<void(BoardModel&)>& f) {
  // The state file's lock first, the board's after: while this call waits for another program,
  // the calls of this process that only read go on.
  std::optional<StateFile::Session> shared;
  if (stateFile_) shared.emplace(*stateFile_);
  std::lock_guard lock(mutex_);
  if (shared && !shared->Begin(model_.Stored())) return shared->Failure();
  f(model_);
  if (shared && !shared->Keep()) return shared->Failure();
  return std::nullopt;
}
std::vector<sim::JournalEntry> Board::Journal() {
  std::lock_guard lock(mutex_);
  return journal_.Entries();
}

void Board::ClearJournal() {
  std::lock_guard lock(mutex_);
  journal_.Clear();
}

void Board::Reset() {
  {
    std::lock_guard lock(mutex_);
    model_ = BoardModel{};
    if (stateFile_) stateFile_->Forget();
    journal_.Clear();
  }
  notifier_.Clear();
}

}  // namespace kmr4150::board
