#include "mender/ModuleConfig.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "files/RegularFileRead.h"

namespace kmr4150::mender {
namespace {

enum class ValueKind { kPath, kRetries, kSize };

struct KnownOption {
  std::string_view name;
  ValueKind kind;
  bool repeatable;
};

constexpr std::array<KnownOption, 6> kKnownOptions{{
    {"--device", ValueKind::kPath, false},
    {"--state-dir", ValueKind::kPath, false},
    {"--key-dir", ValueKind::kPath, false},
    {"--public-key", ValueKind::kPath, true},
    {"--retries", ValueKind::kRetries, false},
    {"--flash-size", ValueKind::kSize, false},
}};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsWholeNumber(std::string_view text, unsigned long long max) {
  if (text.empty() || text.size() > 9) return false;
  unsigned long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value <= max;
}

// Why `value` is no value for an option of `kind`; nullopt when it is one.
std::optional<std::string> CheckValue(ValueKind kind, std::string_view value) {
  switch (kind) {
    case ValueKind::kPath:
      if (value.front() != '/') return "is not an absolute path";
      return std::nullopt;
    case ValueKind::kRetries:
      if (!IsWholeNumber(value, 100)) return "is not a whole number from 0 to 100";
      return std::nullopt;
    case ValueKind::kSize:
      if (!IsWholeNumber(value, 999'999'999)) return "is not a whole number of bytes";
      return std::nullopt;
  }
  return "is not a value";
}

}  // namespace

ConfigRead ParseModuleConfig(std::string_view text) {
  ModuleConfig config;
  std::vector<std::string_view> given;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const auto refuse = [&](const std::string& why) {
      return ConfigRead{std::nullopt, "line " + std::to_string(number) + ": " + why};
    };
    if (std::any_of(line.begin(), line.end(), [](char c) {
          return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f;
        })) {
      return refuse("holds a control character");
    }
    line = Trim(line);
    if (line.empty() || line.front() == '#') continue;
    const auto blank = std::find_if(line.begin(), line.end(), IsBlank);
    const std::string_view name(line.begin(), blank);
    const std::string_view value = Trim(std::string_view(blank, line.end()));
    const auto known = std::find_if(kKnownOptions.begin(), kKnownOptions.end(),
                                    [&](const KnownOption& o) { return o.name == name; });
    if (known == kKnownOptions.end()) {
      return refuse(std::string(name.substr(0, 64)) + " is not an option the modules pass on");
    }
    if (value.empty()) return refuse(std::string(name) + " has no value");
    if (value.front() == '-') return refuse(std::string(name) + "'s value starts with '-'");
    if (value.find('\t') != std::string_view::npos) {
      return refuse(std::string(name) + "'s value holds a tab");
    }
    if (auto why = CheckValue(known->kind, value)) {
      return refuse(std::string(name) + "'s value " + *why);
    }
    if (!known->repeatable && std::find(given.begin(), given.end(), name) != given.end()) {
      return refuse(std::string(name) + " is given twice");
    }
    given.push_back(known->name);
    config.updaterOptions.emplace_back(name);
    config.updaterOptions.emplace_back(value);
    if (name == "--state-dir") config.stateDir = std::string(value);
  }
  return ConfigRead{std::move(config), {}};
}

ConfigRead LoadModuleConfig() {
  const char* named = std::getenv(kConfigVariable);
  const bool isDefault = named == nullptr || *named == '\0';
  const std::string path = isDefault ? kDefaultConfigPath : named;
  const auto file = files::ReadRegularFile(path, kMaxConfigBytes);
  if (file.status == files::FileRead::Status::kMissing && isDefault) {
    return ConfigRead{ModuleConfig{}, {}};
  }
  if (!file.Read()) {
    const std::string reason =
        file.status == files::FileRead::Status::kMissing ? "No such file" : file.reason;
    return ConfigRead{std::nullopt, "cannot read " + path + ": " + reason};
  }
  auto parsed = ParseModuleConfig(file.content);
  if (!parsed.config) parsed.error = path + ", " + parsed.error;
  return parsed;
}

}  // namespace kmr4150::mender
