#include "files/LockHolder.h"

#include <charconv>
#include <climits>

namespace kmr4150::files {
namespace {

constexpr std::size_t kMaxPidDigits = 10;

bool IsNameCharacter(char c) { return c > ' ' && c < '\x7f'; }

}  // namespace

std::string LockHolderRecord(std::string_view program, long pid) {
  const std::string number = std::to_string(pid);
  // Room for the name, a space, the number and the newline.
  const std::size_t room = kMaxLockHolderRecord - number.size() - 2;
  std::string record;
  for (const char c : program.substr(0, room)) record.push_back(IsNameCharacter(c) ? c : '_');
  if (record.empty()) record = "_";
  return record.append(" ").append(number).append("\n");
}

std::optional<LockHolder> ParseLockHolder(std::string_view content) {
  // The newline ends a complete record: a read that meets a record half written has none.
  if (content.size() > kMaxLockHolderRecord || !content.ends_with('\n')) return std::nullopt;
  content.remove_suffix(1);
  const std::size_t space = content.find(' ');
  if (space == 0 || space == std::string_view::npos) return std::nullopt;
  const std::string_view name = content.substr(0, space);
  const std::string_view digits = content.substr(space + 1);
  for (const char c : name) {
    if (!IsNameCharacter(c)) return std::nullopt;
  }
  if (digits.empty() || digits.size() > kMaxPidDigits || digits.front() == '0') return std::nullopt;
  long pid = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0 || pid > INT_MAX)
    return std::nullopt;
  return LockHolder{std::string(name), pid};
}

std::string HolderText(const std::optional<LockHolder>& holder) {
  return holder ? holder->program + ", process " + std::to_string(holder->pid) : "another program";
}

}  // namespace kmr4150::files
