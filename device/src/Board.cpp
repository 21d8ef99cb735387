#include "Board.h"

namespace kmr4150::board {

Board::Board() : stateFile_(StateFile::FromEnvironment()) {}

std::optional<StateFile::Session> Board::ShareState() {
  if (!stateFile_) return std::nullopt;
  return std::optional<StateFile::Session>(std::in_place, *stateFile_, model_.Settings(),
                                           model_.Flash());
}

Board& Board::Instance() {
  static Board board;
  return board;
}

std::int32_t Board::Handle(Call call, const std::function<bool(BoardModel&)>& action) {
  std::lock_guard lock(mutex_);
  journal_.Record({std::string(call.function), std::move(call.args), std::move(call.text),
                   std::chrono::steady_clock::now()});
  if (const auto failure = failures_.find(call.function); failure != failures_.end())
    return failure->second;
  if (call.access == Access::kConnected && !model_.Connected()) return 0;
  // A call on a board that cannot be shared fails as a refusal of the board would: when its
  // state cannot be read, or its change cannot be kept.
  bool done = false;
  if (SharedCall([&](BoardModel& model) { done = action(model); })) return 0;
  return done ? 1 : 0;
}

std::optional<std::string> Board::SharedCall(const std::function<void(BoardModel&)>& f) {
  auto shared = ShareState();
  if (shared && !shared->Ready()) return shared->Failure();
  f(model_);
  if (shared && !shared->Keep()) return shared->Failure();
  return std::nullopt;
}

std::optional<std::string> Board::Change(const std::function<void(BoardModel&)>& f) {
  std::lock_guard lock(mutex_);
  return SharedCall(f);
}

std::vector<sim::JournalEntry> Board::Journal() {
  std::lock_guard lock(mutex_);
  return journal_.Entries();
}

void Board::ClearJournal() {
  std::lock_guard lock(mutex_);
  journal_.Clear();
}

void Board::FailFunction(const std::string& function, std::int32_t result) {
  std::lock_guard lock(mutex_);
  failures_[function] = result;
}

void Board::ClearFailures() {
  std::lock_guard lock(mutex_);
  failures_.clear();
}

void Board::Reset() {
  {
    std::lock_guard lock(mutex_);
    model_ = BoardModel{};
    if (stateFile_) stateFile_->Forget();
    journal_.Clear();
    failures_.clear();
  }
  notifier_.Clear();
}

}  // namespace kmr4150::board
