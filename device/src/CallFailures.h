// Calls made to fail from outside (a test, kmr4150-board fail): a function's calls return the
// failure's result and have no effect, the next few times or until the failure is cleared.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kmr4150::board {

struct CallFailure {
  std::int32_t result = 0;
  std::optional<std::int32_t> left;  // calls still to fail, at least 1; empty: until cleared
  bool operator==(const CallFailure&) const = default;
};

// By function name.
using CallFailures = std::map<std::string, CallFailure, std::less<>>;

// Whether a call of function now counts a failure off, and so changes the failures.
inline bool CountsOff(const CallFailures& failures, std::string_view function) {
  const auto failure = failures.find(function);
  return failure != failures.end() && failure->second.left.has_value();
}

// The result of this call of function when it is made to fail, counted off its failure.
inline std::optional<std::int32_t> TakeFailure(CallFailures& failures, std::string_view function) {
  const auto failure = failures.find(function);
  if (failure == failures.end()) return std::nullopt;
  const std::int32_t result = failure->second.result;
  if (auto& left = failure->second.left; left && --*left <= 0) failures.erase(failure);
  return result;
}

}  // namespace kmr4150::board
