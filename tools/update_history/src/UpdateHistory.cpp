#include "update_history/UpdateHistory.h"

#include <algorithm>
#include <ctime>

#include "files/RegularFileRead.h"

namespace kmr4150::history {
namespace {

HistoryRead Damaged(std::string reason) {
  return {HistoryRead::Status::kDamaged, {}, std::move(reason)};
}

std::string Dumped(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A text cut to its first `bytes` bytes, never inside a UTF-8 sequence.
std::string Cut(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

void CutTexts(Json& value) {
  if (value.is_string()) {
    value = Cut(value.get<std::string>(), kEntryTextBytes);
  } else if (value.is_structured()) {
    for (Json& member : value) CutTexts(member);
  }
}

// The entry of one line, or why it is none.
std::optional<HistoryEntry> ParseEntry(std::string_view line, std::string& reason) {
  Json fields = Json::parse(line, nullptr, false);
  if (fields.is_discarded() || !fields.is_object()) {
    reason = "is no JSON object";
    return std::nullopt;
  }
  const auto time = fields.find("time");
  const auto result = fields.find("result");
  const auto status = fields.find("status");
  if (time == fields.end() || !time->is_number_integer() || result == fields.end() ||
      !result->is_string() || result->get<std::string>().empty() || status == fields.end() ||
      !status->is_number_integer()) {
    reason = "lacks an integer \"time\", a \"result\" text or an integer \"status\"";
    return std::nullopt;
  }
  return HistoryEntry{time->get<std::int64_t>(), result->get<std::string>(),
                      status->get<std::int64_t>(), std::move(fields)};
}

}  // namespace

HistoryRead ParseHistory(std::string_view text) {
  if (text.size() > kHistoryBytes) {
    return Damaged("is larger than " + std::to_string(kHistoryBytes) + " bytes");
  }
  if (!text.empty() && !text.ends_with('\n')) return Damaged("its last line is cut short");
  HistoryRead read{HistoryRead::Status::kRead, {}, {}};
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (line.size() + 1 > kEntryBytes) {
      return Damaged("line " + std::to_string(number) + " is longer than " +
                     std::to_string(kEntryBytes) + " bytes");
    }
    std::string reason;
    std::optional<HistoryEntry> entry = ParseEntry(line, reason);
    if (!entry) return Damaged("line " + std::to_string(number) + " " + reason);
    read.entries.push_back(std::move(*entry));
  }
  if (read.entries.size() > kHistoryEntries) {
    return Damaged("holds more than " + std::to_string(kHistoryEntries) + " entries");
  }
  return read;
}

HistoryRead ReadHistory(const std::string& path) {
  const files::FileRead file = files::ReadRegularFile(path, kHistoryBytes);
  if (file.status == files::FileRead::Status::kMissing) return {HistoryRead::Status::kNone, {}, {}};
  if (!file.Read()) return Damaged(file.reason);
  return ParseHistory(file.content);
}

std::string EntryLine(Json entry) {
  CutTexts(entry);
  std::string reason;
  std::string line = Dumped(entry);
  if (line.size() + 1 > kEntryBytes || !ParseEntry(line, reason)) return {};
  return line + "\n";
}

std::string HistoryWith(const std::vector<HistoryEntry>& entries, const std::string& line) {
  const std::size_t kept = std::min(entries.size(), kHistoryEntries - 1);
  std::string text;
  for (auto entry = entries.end() - static_cast<std::ptrdiff_t>(kept); entry != entries.end();
       ++entry) {
    text += Dumped(entry->fields) + "\n";
  }
  return text + line;
}

std::string UtcText(std::int64_t seconds) {
  const auto time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  char text[40] = "?";
  if (gmtime_r(&time, &parts) != nullptr) std::strftime(text, sizeof text, "%F %T UTC", &parts);
  return text;
}

}  // namespace kmr4150::history
