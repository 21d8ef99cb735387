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

void CutTexts(Json& value, std::size_t bytes) {
  if (value.is_string()) {
    value = Cut(value.get<std::string>(), bytes);
  } else if (value.is_structured()) {
    for (Json& member : value) CutTexts(member, bytes);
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
                      status->get<std::int64_t>(), std::move(fields), std::string(line)};
}

}  // namespace

HistoryRead ParseHistory(std::string_view text) {
  if (text.size() > kHistoryBytes) {
    return Damaged("is larger than " + std::to_string(kHistoryBytes) + " bytes");
  }
  // A damaged history keeps the entries of the lines that can be read, for a reader to show.
  HistoryRead read{HistoryRead::Status::kRead, {}, {}};
  const auto damage = [&read](std::string reason) {
    if (read.status == HistoryRead::Status::kDamaged) return;
    read.status = HistoryRead::Status::kDamaged;
    read.reason = std::move(reason);
  };
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      damage("its last line is cut short");
      break;
    }
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (line.size() + 1 > kEntryBytes) {
      damage("line " + std::to_string(number) + " is longer than " + std::to_string(kEntryBytes) +
             " bytes");
      continue;
    }
    std::string reason;
    std::optional<HistoryEntry> entry = ParseEntry(line, reason);
    if (!entry) {
      damage("line " + std::to_string(number) + " " + reason);
      continue;
    }
    read.entries.push_back(std::move(*entry));
  }
  if (read.entries.size() > kHistoryEntries) {
    damage("holds more than " + std::to_string(kHistoryEntries) + " entries");
  }
  return read;
}

HistoryRead ReadHistory(const std::string& path) {
  const files::FileRead file = files::ReadRegularFile(path, kHistoryBytes);
  if (file.status == files::FileRead::Status::kMissing) return {HistoryRead::Status::kNone, {}, {}};
  if (!file.Read()) return Damaged(file.reason);
  return ParseHistory(file.content);
}

std::string EntryLine(const Json& entry) {
  // Escapes and replaced bytes may make a text several times longer in the line: cut shorter
  // until it fits.
  for (std::size_t bytes = kEntryTextBytes; bytes >= 16; bytes /= 2) {
    Json cut = entry;
    CutTexts(cut, bytes);
    const std::string line = Dumped(cut);
    std::string reason;
    if (line.size() + 1 <= kEntryBytes) return ParseEntry(line, reason) ? line + "\n" : "";
  }
  return {};
}

std::string HistoryWith(const std::vector<HistoryEntry>& entries, const std::string& line) {
  const std::size_t kept = std::min(entries.size(), kHistoryEntries - 1);
  std::string text;
  for (auto entry = entries.end() - static_cast<std::ptrdiff_t>(kept); entry != entries.end();
       ++entry) {
    text.append(entry->line).append("\n");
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
