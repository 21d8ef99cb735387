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
  std::int32_t result = 0;
  const auto refusal = SharedCall([&](BoardModel& model) {
    if (const auto failure = TakeFailure(model.Failures(), call.function)) {
      result = *failure;
    } else if (call.access != Access::kConnected || model.Connected()) {
      result = action(model) ? 1 : 0;
    }
  });
  return refusal ? 0 : result;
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
