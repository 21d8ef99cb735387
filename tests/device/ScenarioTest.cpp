// Scenarios for kmr4150-board play: what the reader takes and refuses, and the player sending
// each step at its time, on a clock the test moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scenario.h"
#include "ScenarioPlayer.h"
#include "ScratchFolder.h"

namespace kmr4150::board {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

TEST(ScenarioTest, ReadsTimesCommandsAndLinesSkippingCommentsAndBlankLines) {
  const ParsedScenario scenario = ParseScenario(
      "# the battery running down\n"
      "\n"
      "0      set GetBackupBatteryVoltage 4000\n"
      "  30\tset GetBackupBatteryVoltage 3400   # below the alarm\r\n"
      "30.5   battery 1\n"
      "30.5   key\n"
      "45.25  fail GetSupplyVoltage 3\n"
      "604800 clear");
  ASSERT_EQ(scenario.error, "");
  const std::vector<ScenarioStep> expected{
      {0ms, "set GetBackupBatteryVoltage 4000", 3},
      {30s, "set GetBackupBatteryVoltage 3400", 4},
      {30500ms, "battery 1", 5},
      {30500ms, "key", 6},
      {45250ms, "fail GetSupplyVoltage 3", 7},
      {std::chrono::hours(168), "clear", 8},
  };
  EXPECT_EQ(scenario.steps, expected);
  EXPECT_EQ(ParseScenario("").steps.size(), 0u);
  // The one docs/monitoring.md rehearses the alerts with.
  const ParsedScenario shipped = ParseScenario(files::ScratchFolder::Get(KMR4150_DOCS_SCENARIO));
  EXPECT_EQ(shipped.error, "");
  EXPECT_EQ(shipped.steps.size(), 8u);
  EXPECT_EQ(ParseScenario("# nothing to do\n").error, "");
}

TEST(ScenarioTest, RefusesTheWholeFileNamingTheLine) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Each row breaks one rule. Three decimals are the most a time may have, so 0.1234 is refused.
  // The text with a zero byte is given its length of 6, as it would otherwise end before that
  // byte. The padded command has 17 + 240 + 5 = 262 characters, over the 256 allowed, and the last
  // text is one byte over 1048576.
  const Case cases[] = {
      {"1 key\n0 key\n", "line 2: before the step above it"},
      {"-1 key", "line 1: not a time in seconds: -1"},
      {"1e3 key", "line 1: not a time in seconds: 1e3"},
      {"0.1234 key", "line 1: not a time in seconds: 0.1234"},
      {"1. key", "line 1: not a time in seconds: 1."},
      {".5 key", "line 1: not a time in seconds: .5"},
      {"99999999 key", "line 1: not a time in seconds: 99999999"},
      {"604800.001 key", "line 1: later than a week: 604800.001"},
      {"key", "line 1: not a time in seconds: key"},
      {"5", "line 1: no command after the time"},
      {"5   # only a comment", "line 1: no command after the time"},
      {"0 key\n5 reboot now", "line 2: unknown command: reboot"},
      {"0 keys", "line 1: unknown command: keys"},
      // What the problem quotes of a word stays short.
      {std::string(300, '7') + " key",
       "line 1: not a time in seconds: " + std::string(40, '7') + "..."},
      {"0 " + std::string(300, 'k'), "line 1: unknown command: " + std::string(40, 'k') + "..."},
      {"0 set GetMachineName caf\xc3\xa9", "line 1: not printable ASCII"},
      {std::string("0 key\0", 6), "line 1: not printable ASCII"},
      {"0 set GetWWANStatus" + std::string(240, ' ') + "1 0 2",
       "line 1: a command longer than 256 characters"},
      {std::string((1 << 20) + 1, '\n'), "larger than 1048576 bytes"},
  };
  for (const Case& c : cases) {
    const ParsedScenario scenario = ParseScenario(c.text);
    EXPECT_EQ(scenario.error, c.error) << c.text.substr(0, 40);
    // No steps are handed out with an error, not even the sound ones before the bad line, so a
    // faulty file cannot be played in part.
    EXPECT_TRUE(scenario.steps.empty()) << c.text.substr(0, 40);
  }
}

// A clock that stands still until the player sleeps; sleeping moves it to the time asked, or
// further when the test has the board answer slowly.
class ManualScenarioClock final : public ScenarioClock {
 public:
  TimePoint Now() override { return now_; }
  void SleepUntil(TimePoint when) override {
    // Each request is recorded as an offset from the start, so a test can also see that no sleep
    // was asked for.
    sleeps.push_back(std::chrono::duration_cast<milliseconds>(when - start));
    // A time already past leaves the clock where it is; it does not go backwards.
    if (when > now_) now_ = when;
  }
  void Advance(milliseconds by) { now_ += by; }

  // An hour after the clock's zero, so a player that took a step's time as absolute would be
  // noticed. Declared before now_, which is initialised from it.
  const TimePoint start = TimePoint() + 1h;
  std::vector<milliseconds> sleeps;  // to what time from the start

 private:
  TimePoint now_ = start;
};

struct Sent {
  std::string command;
  milliseconds at;
  bool operator==(const Sent&) const = default;
};

TEST(ScenarioPlayerTest, SendsEachStepAtItsTimeFromTheStart) {
  const ParsedScenario scenario = ParseScenario(
      "0 set GetBackupBatteryVoltage 4000\n"
      "2.5 set GetBackupBatteryVoltage 3400\n"
      "2.5 battery 1\n"
      "60 key\n");
  ASSERT_EQ(scenario.error, "");
  ManualScenarioClock clock;
  std::vector<Sent> sent;
  // The callback reads the time at the moment of sending, and its true tells the player to go on.
  // Null comes back when all steps were taken.
  const ScenarioStep* stopped = PlayScenario(scenario.steps, clock, [&](const ScenarioStep& step) {
    sent.push_back(
        {step.command, std::chrono::duration_cast<milliseconds>(clock.Now() - clock.start)});
    return true;
  });
  EXPECT_EQ(stopped, nullptr);
  EXPECT_EQ(sent, (std::vector<Sent>{{"set GetBackupBatteryVoltage 4000", 0ms},
                                     {"set GetBackupBatteryVoltage 3400", 2500ms},
                                     {"battery 1", 2500ms},
                                     {"key", 60s}}));
  // No sleep for a step already due.
  EXPECT_EQ(clock.sleeps, (std::vector<milliseconds>{2500ms, 60s}));
}

TEST(ScenarioPlayerTest, ASlowBoardDelaysOnlyTheStepsAlreadyDue) {
  const ParsedScenario scenario = ParseScenario("0 key\n1 key\n10 key\n");
  ManualScenarioClock clock;
  std::vector<milliseconds> sentAt;
  PlayScenario(scenario.steps, clock, [&](const ScenarioStep&) {
    sentAt.push_back(std::chrono::duration_cast<milliseconds>(clock.Now() - clock.start));
    // Sent at 0 s, the first step ends at 3 s. The second, due at 1 s, goes then and ends at 6 s,
    // which still leaves time to sleep until 10 s for the third.
    clock.Advance(3s);  // each answer takes 3 s
    return true;
  });
  // The second step is late and goes at once; the third keeps its time from the start.
  EXPECT_EQ(sentAt, (std::vector<milliseconds>{0ms, 3s, 10s}));
}

TEST(ScenarioPlayerTest, StopsAtTheFirstStepNotTaken) {
  // The reader accepts the second line because the command word is known; the number, too large
  // for 32 bits, is left for the board to refuse.
  const ParsedScenario scenario = ParseScenario("0 key\n1 alarm 99999999999\n2 key\n");
  ManualScenarioClock clock;
  std::vector<std::string> sent;
  const ScenarioStep* stopped = PlayScenario(scenario.steps, clock, [&](const ScenarioStep& step) {
    sent.push_back(step.command);
    // Plays a board that takes "key" and refuses the rest.
    return step.command == "key";
  });
  ASSERT_NE(stopped, nullptr);
  EXPECT_EQ(stopped->line, 2u);
  // The refused step was sent, the one after it was not. The pointer returned names the refused
  // step, with its line for a message.
  EXPECT_EQ(sent, (std::vector<std::string>{"key", "alarm 99999999999"}));
}

}  // namespace
}  // namespace kmr4150::board
