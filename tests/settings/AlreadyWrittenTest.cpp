// Whichever device call fails part-way through an apply, the report's "already written" (text
// and --json) names exactly the settings whose value on the board changed.
#include <gtest/gtest.h>

#include <set>

#include "OtherValues.h"
#include "SettingsAppTest.h"

namespace kmr4150::settings {
namespace {

using AlreadyWrittenTest = test::SettingsAppTest;

void FreshBoard() {
  sim::Reset();
  ASSERT_EQ(Connect(), 1);
}

std::set<std::string> Differences(const Json& before, const Json& after) {
  std::set<std::string> keys;
  for (const auto& [key, value] : before.items()) {
    if (after.at(key) != value) keys.insert(key);
  }
  return keys;
}

// The keys of "Already written: a, b" in a text report; none for "Nothing was written."
std::set<std::string> WrittenInText(const std::string& report) {
  const std::string label = "Already written: ";
  const auto start = report.find(label);
  if (start == std::string::npos) {
    EXPECT_NE(report.find("Nothing was written.\n"), std::string::npos) << report;
    return {};
  }
  std::set<std::string> keys;
  std::string list = report.substr(start + label.size());
  list = list.substr(0, list.find('\n'));
  for (std::size_t at = 0; at <= list.size();) {
    const std::size_t comma = std::min(list.find(", ", at), list.size());
    keys.insert(list.substr(at, comma - at));
    at = comma + 2;
  }
  return keys;
}

TEST_F(AlreadyWrittenTest, NamesWhatTheBoardTookWhicheverGetterOrSetterFails) {
  // A profile that changes every setting of a fresh board, the SMS message to Unicode among them.
  ASSERT_TRUE(test::ChangeEverySetting());
  const std::string profile = (dir_ / "other.json").string();
  ASSERT_EQ(Command({"dump", "-o", profile}).status, kExitDone);

  FreshBoard();
  sim::ClearJournal();
  ASSERT_EQ(Command({"apply", profile, "--save"}).status, kExitDone);
  std::vector<std::string> calls;  // each getter and setter, once, in the order first called
  for (const auto& entry : sim::Journal()) {
    const bool device = entry.function.starts_with("Get") || entry.function.starts_with("Set");
    if (device && std::ranges::find(calls, entry.function) == calls.end()) {
      calls.push_back(entry.function);
    }
  }
  // A coding written before its text fails; a read-back through a getter that planning did not
  // call; a clock set before the alarm time; the save at the end.
  for (const char* function : {"SetSMSCodingType", "SetSMSContent_Unicode", "GetSMSContent_Unicode",
                               "SetRTCTimer", "SetFlashUpdate"}) {
    ASSERT_NE(std::ranges::find(calls, function), calls.end()) << function;
  }

  for (const std::string& function : calls) {
    for (const bool json : {true, false}) {
      FreshBoard();
      const Json before = DumpedSettings();
      sim::FailFunction(function);
      std::vector<std::string> args{"apply", profile, "--save"};
      if (json) args.push_back("--json");
      const Run run = Command(args);
      sim::ClearFailures();
      const std::set<std::string> changed = Differences(before, DumpedSettings());
      const std::string what = function + (json ? " --json" : "");
      EXPECT_EQ(run.status, kExitDeviceFailed) << what;
      std::set<std::string> written;
      if (json) {
        const Json report = Json::parse(run.out);
        EXPECT_EQ(report.at("failure").at("function"), function) << what;
        for (const auto& key : report.at("failure").at("already_written")) written.insert(key);
        EXPECT_EQ(report.at("changed"), !changed.empty()) << what;
      } else {
        written = WrittenInText(run.out);
      }
      EXPECT_EQ(written, changed) << what << "\n" << run.out;
    }
  }
}

}  // namespace
}  // namespace kmr4150::settings
