#include "Board.h"

namespace kmr4150::board {

Board::Board() : stateFile_(StateFile::FromEnvironment()) {}

std::optional<StateFile::Session> Board::ShareState() {
  if (!stateFile_) return std::nullopt;
  return std::optional<StateFile::Session>(std::in_place, *stateFile_, model_.Stored());
}

Board& Board::Instance() {
  static Board board;
  return board;
}

std::int32_t Board::Handle(Call call, const std::function<bool(BoardModel&)>& action) {
  std::lock_guard lock(mutex_);
  journal_.Record({std::string(call.function), std::move(call.args), std::move(call.text),
                   std::chrono::steady_clock::now()});
  // A call on a board that cannot be shared fails as a refusal of the board would: when its
  // state cannot be read, or its change cannot be kept. A failure counted off is kept too.
  auto shared = ShareState();
  if (shared && !shared->Ready()) return 0;
  if (const auto failure = TakeFailure(model_.Failures(), call.function)) return *failure;
  if (call.access == Access::kConnected && !model_.Connected()) return 0;
  const bool done = action(model_);
  if (shared && !shared->Keep()) return 0;
  return done ? 1 : 0;
}

bool Board::Change(const std::function<bool(BoardModel&)>& change) {
  std::lock_guard lock(mutex_);
  auto shared = ShareState();
  if (shared && !shared->Ready()) return false;
  const bool done = change(model_);
  if (shared && !shared->Keep()) return false;
  return done;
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
