// Reading a profile that is hostile or broken: refused with status 2 and a message that names
// the key or the file with the reason, bounded in length and with nothing in it that a terminal
// would take as a control sequence; never a crash, a hang or memory without bound.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "SettingsAppTest.h"
#include "Utf8.h"

namespace kmr4150::settings {
namespace {

using ProfileReadingTest = test::SettingsAppTest;

// Counted in bytes, without the line end. Keys and values are cut to 200 bytes when quoted, which
// leaves room for the path and the reason.
constexpr std::size_t kLongestLine = 1024;

// Every line of text is short and holds only printable UTF-8.
void ExpectSafeLines(const std::string& text, const std::string& what) {
  EXPECT_TRUE(IsUtf8(text)) << what;
  std::size_t start = 0;
  while (start < text.size()) {
    // find gives npos when no line end follows; min turns that into the end of the text, so a last
    // line without one is checked too.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line(text.data() + start, end - start);
    EXPECT_LE(line.size(), kLongestLine) << what << ": " << line.substr(0, 200);
    // Where char is signed, the bytes of a character beyond ASCII are negative and would count as
    // below 0x20 without the cast.
    EXPECT_TRUE(std::ranges::none_of(
        line, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        << what << ": " << line.substr(0, 200);
    // After a last line without a line end this is one past the size, which ends the loop.
    start = end + 1;
  }
}

// Reserves the exact size first, so that 100000 parts are appended without growing the text again
// and again. Zero times gives an empty text.
std::string Repeated(const std::string& part, std::size_t times) {
  std::string text;
  text.reserve(part.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += part;
  return text;
}

// The three commands that read a profile, each of which must refuse it alike.
const std::vector<std::vector<std::string>> kReadingCommands = {
    {"apply"}, {"diff"}, {"apply", "--json"}};

// Puts the path right after the command's name and before its options: {"apply", "--json"} becomes
// apply, path, --json. The command must not be empty. It is taken by value because the shared list
// is used again for the next case.
std::vector<std::string> WithProfile(std::vector<std::string> command, const std::string& path) {
  command.insert(command.begin() + 1, path);
  return command;
}

TEST_F(ProfileReadingTest, WhatIsNoRegularFileOrLargerThanOneMiBIsRefusedWithTheSystemsReason) {
  std::filesystem::create_directory(dir_ / "folder");
  // The link names itself, so resolving it can never reach a file.
  std::filesystem::create_symlink("loop", dir_ / "loop");
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);  // no writer: must not wait for one
  // These 32 bytes are padded with blanks, which JSON allows after the last brace. One file comes
  // to the limit of 1048576 bytes and the other to one byte more, so the size alone decides
  // between them.
  const std::string small = R"({"settings": {"gps": "disable"}})";
  const std::string tooLarge =
      WriteFile("large.json", small + std::string(kMaxProfileBytes + 1 - small.size(), ' '));
  const std::string atTheLimit =
      WriteFile("limit.json", small + std::string(kMaxProfileBytes - small.size(), ' '));
  // /dev/zero never ends, so a reader that relied on finding the end of the file would take memory
  // without bound.
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {(dir_ / "folder").string(), "is a directory"},
      {(dir_ / "missing.json").string(), "No such file or directory"},
      {(dir_ / "loop").string(), "Too many levels of symbolic links"},
      {(dir_ / "fifo").string(), "is a FIFO, not a regular file"},
      {"/dev/zero", "is a device, not a regular file"},
      {tooLarge, "is larger than 1048576 bytes"},
  };
  for (const auto& c : cases) {
    for (const auto& command : kReadingCommands) {
      // Emptied for each run, so that a setter call seen below belongs to this refusal.
      sim::ClearJournal();
      const Run run = Command(WithProfile(command, c.path));
      const std::string what = c.path + " " + command.back();
      EXPECT_EQ(run.status, kExitBadProfile) << what;
      EXPECT_NE(run.err.find(c.path + ": cannot be read: " + c.reason), std::string::npos)
          << what << "\n"
          << run.err;
      EXPECT_TRUE(SetterCalls().empty()) << what;
    }
  }
  // The counterpart to the refusals: a file of exactly the largest size is read in full and
  // applied, which the board's own value then proves.
  const Run run = Command({"apply", atTheLimit});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(DumpedSettings().at("gps"), "disable");
}

TEST_F(ProfileReadingTest, HostileTextIsRefusedNamingTheKeyInABoundedEscapedMessage) {
  const std::string megabyteKey(1'000'000, 'k');
  std::string unknownKeys;
  // Builds "u0":1 to "u999":1 without the braces around them. Alone these are exactly 1000 keys,
  // which is still allowed: the first 50 problems, u0 to u49, are listed and 950 are counted. With
  // "gps" added they are 1001, and the section is refused as a whole.
  for (int i = 0; i < 1000; ++i)
    unknownKeys += (i == 0 ? "\"u" : ",\"u") + std::to_string(i) + "\":1";
  // The 30 arrays lie within two objects, which makes 32 levels: the depth passes and the type is
  // refused. 1e309 is beyond the largest double, about 1.8e308. In the string cut short, 22
  // characters come before the million, so the text ends after column 1000022 and the error is at
  // 1000023. The literal with the C1 control is in two pieces because \x9B would otherwise take
  // the 2 as a further hexadecimal digit.
  const struct {
    std::string name;
    std::string text;
    std::string message;
  } cases[] = {
      {"100000 nested arrays",
       R"({"settings": {"apn": )" + Repeated("[", 100'000) + Repeated("]", 100'000) + "}}",
       "settings.apn: nested deeper than 32 levels"},
      {"100000 nested objects",
       R"({"settings": )" + Repeated(R"({"a": )", 100'000) + "1" + Repeated("}", 100'000) + "}",
       ".a.a.a: nested deeper than 32 levels"},
      {"nesting within the limit",
       R"({"settings": {"apn": )" + Repeated("[", 30) + Repeated("]", 30) + "}}",
       "apn: an array is not a text of at most 63 bytes"},
      {"beyond a double in the board section", R"({"board": {"bios_version": 1e309}})",
       "board.bios_version: cannot be read: number overflow parsing '1e309'"},
      {"beyond a double in a setting", R"({"settings": {"watchdog_timeout_s": -1e309}})",
       "settings.watchdog_timeout_s: cannot be read: number overflow parsing '-1e309'"},
      {"beyond a 64-bit number", R"({"settings": {"watchdog_timeout_s": 18446744073709551615}})",
       "watchdog_timeout_s: 18446744073709551615 is not a whole number from 3 to 255"},
      {"escape sequence in a setting's key", R"({"settings": {"\u001b[31mred": 1}})",
       "\\u001b[31mred: unknown setting"},
      {"escape sequence in a section's name", R"({"\u001b]0;title\u0007": 1, "settings": {}})",
       "\\u001b]0;title\\u0007: unknown section"},
      {"C1 control in a key",
       "{\"settings\": {\"\xC2\x9B"
       "2J\": 1}}",
       "\\u009b2J: unknown setting"},
      {"escape sequence in a value", R"({"settings": {"gps": "\u001b[2J"}})",
       "gps: \"\\u001b[2J\" is not one of disable, enable"},
      {"bytes that are not UTF-8", "{\"settings\": {\"apn\": \"\xFF\"}}",
       "settings.apn: not JSON: parse error at line 1, column 23: syntax error while parsing value "
       "- invalid string: ill-formed UTF-8 byte; last read: '\\\"\\xff'"},
      {"a megabyte key", R"({"settings": {")" + megabyteKey + R"(": 1}})",
       std::string(200, 'k') + "... (1000000 bytes): unknown setting"},
      {"a megabyte value", R"({"settings": {"gps": ")" + megabyteKey + R"("}})",
       "gps: \"" + std::string(200, 'k') + "... (1000000 bytes)\" is not one of disable, enable"},
      {"a megabyte string cut short", R"({"settings": {"apn": ")" + megabyteKey,
       "settings.apn: not JSON: parse error at line 1, column 1000023"},
      {"more keys than any profile has",
       R"({"settings": {)" + unknownKeys + R"(, "gps": "enable"}})",
       "settings: more than 1000 keys"},
      {"more problems than are listed", R"({"settings": {)" + unknownKeys + "}}",
       "u49: unknown setting\nkmr4150-settings: ... and 950 more problems\n"},
  };
  for (const auto& c : cases) {
    const std::string path = WriteFile("hostile.json", c.text);
    for (const auto& command : kReadingCommands) {
      sim::ClearJournal();
      const Run run = Command(WithProfile(command, path));
      const std::string what = c.name + " " + command.back();
      EXPECT_EQ(run.status, kExitBadProfile) << what;
      // The message may stand anywhere in the output, since a path or other problems can surround
      // it. The checks below bound the rest.
      EXPECT_NE(run.err.find(c.message), std::string::npos) << what << "\n" << run.err;
      ExpectSafeLines(run.err, what);
      // The longest list is 50 problems and the line that counts the others, 51 in all, which
      // leaves room for one more line.
      EXPECT_LE(std::ranges::count(run.err, '\n'), 52) << what;
      EXPECT_TRUE(SetterCalls().empty()) << what;
      // With --json the report on standard output has to stay valid JSON even for these texts:
      // parse throws otherwise, which fails the test.
      if (command.back() == "--json") {
        const Json report = Json::parse(run.out);
        EXPECT_FALSE(report.at("changed")) << what;
        EXPECT_FALSE(report.at("problems").empty()) << what;
      }
    }
  }
}

}  // namespace
}  // namespace kmr4150::settings
