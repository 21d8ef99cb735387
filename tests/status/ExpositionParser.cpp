#include "ExpositionParser.h"

#include <cmath>
#include <cstdlib>
#include <set>

namespace kmr4150::status::test {
namespace {

bool IsNameStart(char c, bool colon) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (colon && c == ':');
}

bool IsNameChar(char c, bool colon) { return IsNameStart(c, colon) || (c >= '0' && c <= '9'); }

// A metric name ([a-zA-Z_:][a-zA-Z0-9_:]*) or, without colons, a label name, from pos on.
std::string TakeName(std::string_view line, std::size_t& pos, bool colon) {
  const std::size_t start = pos;
  if (pos < line.size() && IsNameStart(line[pos], colon)) {
    ++pos;
    while (pos < line.size() && IsNameChar(line[pos], colon)) ++pos;
  }
  return std::string(line.substr(start, pos - start));
}

bool ValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    char32_t point = c;
    if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      point = c & 0x07;
    } else if (c >= 0xE0) {
      length = 3;
      point = c & 0x0F;
    } else if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
      point = c & 0x1F;
    } else if (c >= 0x80) {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < least[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

// Undoes the escapes the format allows (\\ and \n, and \" in a label value).
std::optional<std::string> Unescape(std::string_view text, bool quote) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      plain += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    if (text[i] == '\\') {
      plain += '\\';
    } else if (text[i] == 'n') {
      plain += '\n';
    } else if (text[i] == '"' && quote) {
      plain += '"';
    } else {
      return std::nullopt;
    }
  }
  return plain;
}

std::optional<double> Number(std::string_view text) {
  if (text == "+Inf") return HUGE_VAL;
  if (text == "-Inf") return -HUGE_VAL;
  if (text == "NaN") return std::nan("");
  if (text.empty()) return std::nullopt;
  const std::string copy(text);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || std::isnan(value) || std::isinf(value)) {
    return std::nullopt;
  }
  return value;
}

class Parser {
 public:
  std::variant<Exposition, std::string> Parse(std::string_view text) {
    if (!text.empty() && text.back() != '\n') return std::string("the last line has no line feed");
    std::size_t lineNumber = 0;
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      const std::string_view line = text.substr(0, end);
      text.remove_prefix(end + 1);
      ++lineNumber;
      if (auto problem = Line(line)) return "line " + std::to_string(lineNumber) + ": " + *problem;
    }
    return std::move(exposition_);
  }

 private:
  std::optional<std::string> Line(std::string_view line) {
    if (line.empty()) return std::nullopt;
    if (line.starts_with("# HELP ") || line.starts_with("# TYPE ")) return Descriptor(line);
    if (line.starts_with("#")) return std::nullopt;  // a comment
    return SampleLine(line);
  }

  ParsedFamily& FamilyOf(const std::string& name) {
    if (!exposition_.families.contains(name)) exposition_.names.push_back(name);
    return exposition_.families[name];
  }

  std::optional<std::string> Descriptor(std::string_view line) {
    const bool help = line.starts_with("# HELP ");
    std::size_t pos = 7;
    const std::string name = TakeName(line, pos, true);
    if (name.empty()) return "no metric name after " + std::string(line.substr(0, 6));
    if (pos < line.size() && line[pos] != ' ') return "a bad character in the metric name";
    const std::string_view rest = pos < line.size() ? line.substr(pos + 1) : std::string_view();
    if (finished_.contains(name)) return name + " described after its samples";
    ParsedFamily& family = FamilyOf(name);
    if (!family.samples.empty()) return name + " described after its samples";
    if (help) {
      if (family.help) return name + " has two HELP lines";
      family.help = Unescape(rest, false);
      if (!family.help) return name + ": a bad escape in its HELP text";
      return std::nullopt;
    }
    if (family.type) return name + " has two TYPE lines";
    static const std::set<std::string_view> kTypes{"counter", "gauge", "histogram", "summary",
                                                   "untyped"};
    if (!kTypes.contains(rest)) return name + ": unknown type '" + std::string(rest) + "'";
    family.type = std::string(rest);
    return std::nullopt;
  }

  std::optional<std::string> SampleLine(std::string_view line) {
    std::size_t pos = 0;
    const std::string name = TakeName(line, pos, true);
    if (name.empty()) return std::string("a sample without a metric name");
    ParsedSample sample;
    if (pos < line.size() && line[pos] == '{') {
      if (auto problem = LabelSet(line, ++pos, sample.labels)) return name + ": " + *problem;
    }
    if (pos >= line.size() || line[pos] != ' ') return name + ": no space before the value";
    std::string_view rest = line.substr(pos + 1);
    const std::size_t space = rest.find(' ');
    const auto value = Number(rest.substr(0, space));
    if (!value) return name + ": not a value '" + std::string(rest.substr(0, space)) + "'";
    if (space != std::string_view::npos) {
      const std::string_view stamp = rest.substr(space + 1);
      if (stamp.empty() || stamp.find_first_not_of("-0123456789") != std::string_view::npos) {
        return name + ": not a timestamp '" + std::string(stamp) + "'";
      }
    }
    sample.value = *value;

    if (!current_.empty() && current_ != name) finished_.insert(current_);
    if (finished_.contains(name)) return name + ": its samples are not together";
    current_ = name;
    ParsedFamily& family = FamilyOf(name);
    for (const ParsedSample& other : family.samples) {
      if (other.labels == sample.labels) return name + ": the same series twice";
    }
    family.samples.push_back(std::move(sample));
    return std::nullopt;
  }

  // Labels up to the closing brace, pos just past the opening one.
  static std::optional<std::string> LabelSet(std::string_view line, std::size_t& pos,
                                             Labels& labels) {
    while (pos < line.size() && line[pos] != '}') {
      const std::string label = TakeName(line, pos, false);
      if (label.empty()) return std::string("a bad label name");
      if (pos + 1 >= line.size() || line[pos] != '=' || line[pos + 1] != '"') {
        return label + ": no =\" after the label name";
      }
      pos += 2;
      const std::size_t start = pos;
      while (pos < line.size() && line[pos] != '"') pos += line[pos] == '\\' ? 2u : 1u;
      if (pos >= line.size()) return label + ": the value has no closing quote";
      const auto value = Unescape(line.substr(start, pos - start), true);
      if (!value) return label + ": a bad escape in its value";
      if (!ValidUtf8(*value)) return label + ": its value is not UTF-8";
      if (!labels.emplace(label, *value).second) return label + " given twice";
      ++pos;
      if (pos < line.size() && line[pos] == ',') {
        ++pos;
      } else if (pos < line.size() && line[pos] != '}') {
        return label + ": no comma after its value";
      }
    }
    if (pos >= line.size()) return std::string("the labels have no closing brace");
    ++pos;
    return std::nullopt;
  }

  Exposition exposition_;
  std::string current_;
  std::set<std::string> finished_;
};

}  // namespace

std::optional<double> Exposition::Value(const std::string& name, const Labels& labels) const {
  const auto family = families.find(name);
  if (family == families.end()) return std::nullopt;
  for (const ParsedSample& sample : family->second.samples) {
    if (sample.labels == labels) return sample.value;
  }
  return std::nullopt;
}

std::variant<Exposition, std::string> ParseExposition(std::string_view text) {
  return Parser().Parse(text);
}

}  // namespace kmr4150::status::test
