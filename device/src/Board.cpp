#include "Board.h"

namespace kmr4150::board {

Board::Board() : stateFile_(StateFile::FromEnvironment()) {}

std::optional<StateFile::Session> Board::shareState() {
  if (!stateFile_) return std::nullopt;
  return std::optional<StateFile::Session>(std::in_place, *stateFile_, model_);
}

Board& Board::instance() {
  static Board board;
  return board;
}

std::int32_t Board::call(Call call, const std::function<bool(BoardModel&)>& action) {
  std::lock_guard lock(mutex_);
  journal_.record({std::string(call.function), std::move(call.args), std::move(call.text),
                   std::chrono::steady_clock::now()});
  if (const auto failure = failures_.find(call.function); failure != failures_.end())
    return failure->second;
  if (call.access == Access::Connected && !model_.connected()) return 0;
  const auto shared = shareState();
  return action(model_) ? 1 : 0;
}

std::vector<sim::JournalEntry> Board::journal() {
  std::lock_guard lock(mutex_);
  return journal_.entries();
}

void Board::clearJournal() {
  std::lock_guard lock(mutex_);
  journal_.clear();
}

void Board::failFunction(const std::string& function, std::int32_t result) {
  std::lock_guard lock(mutex_);
  failures_[function] = result;
}

void Board::clearFailures() {
  std::lock_guard lock(mutex_);
  failures_.clear();
}

void Board::reset() {
  {
    std::lock_guard lock(mutex_);
    model_ = BoardModel{};
    if (stateFile_) stateFile_->Forget();
    journal_.clear();
    failures_.clear();
  }
  notifier_.clear();
}

}  // namespace kmr4150::board
