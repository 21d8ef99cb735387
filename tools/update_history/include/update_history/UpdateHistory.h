// The vehicle's history of update attempts: a JSON-lines file, one object per attempt with at
// least "time" (seconds since the epoch), "result" (the updater's name of its exit status) and
// "status" (the exit status), oldest first. It keeps the newest kHistoryEntries attempts, each
// line at most kEntryBytes long, so the file never grows beyond their product.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace kmr4150::history {

using Json = nlohmann::ordered_json;

inline constexpr std::size_t kHistoryEntries = 200;
inline constexpr std::size_t kEntryBytes = 4096;
// Every text of an entry is cut to this many bytes (or fewer, until the entry fits in its line).
inline constexpr std::size_t kEntryTextBytes = 512;
inline constexpr std::size_t kHistoryBytes = kHistoryEntries * kEntryBytes;

struct HistoryEntry {
  std::int64_t time = 0;
  std::string result;
  std::int64_t status = 0;
  Json fields;         // the whole object
  std::string line{};  // as it stands in the file, without its line end
};

struct HistoryRead {
  enum class Status {
    kRead,     // entries holds the history (empty for an empty file)
    kNone,     // no history yet
    kDamaged,  // reason says what is wrong; nothing is to be written over it
  };
  Status status = Status::kDamaged;
  // For kDamaged, the entries of the lines that could be read, to be shown and never written.
  std::vector<HistoryEntry> entries;
  std::string reason;
};

// The entries of a history file's text.
HistoryRead ParseHistory(std::string_view text);
HistoryRead ReadHistory(const std::string& path);

// The line that stands for `entry` (with its line end): its texts cut to kEntryTextBytes or
// fewer, bytes that are no UTF-8 replaced. Empty when the entry is no object with time, result
// and status.
std::string EntryLine(const Json& entry);

// The history's text once `line` is appended: the oldest entries dropped so that at most
// kHistoryEntries remain.
std::string HistoryWith(const std::vector<HistoryEntry>& entries, const std::string& line);

// "2026-12-15 04:03:12 UTC" for seconds since the epoch.
std::string UtcText(std::int64_t seconds);

}  // namespace kmr4150::history
