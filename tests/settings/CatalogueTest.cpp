// The catalogue's lists and mappings, and every group's getter and setter on the simulated board.
#include <gtest/gtest.h>

#include <set>

#include "CallGroup.h"
#include "Catalogue.h"
#include "ConnectedBoard.h"
#include "KMR4150.h"
#include "KMR4150SimControl.h"
#include "OtherValues.h"

namespace kmr4150::settings {
namespace {

// The set of keys spans all the groups, so a key counts as repeated whether it comes twice in one
// group or in two. FindSetting must give back the very group object that Groups() holds: the
// pointers are compared, not the contents.
TEST(CatalogueTest, EveryKeyBelongsToExactlyOneGroupAndEveryListHasItsInitialItem) {
  std::set<std::string_view> keys;
  for (const CallGroup& group : Groups()) {
    // A group without members would pass the loop below without a single check.
    ASSERT_FALSE(group.members.empty()) << group.setter;
    for (const Setting* setting : group.members) {
      // insert gives false in second when the set already held the key.
      EXPECT_TRUE(keys.insert(setting->key).second) << setting->key << " is in two groups";
      EXPECT_EQ(FindSetting(setting->key).group, &group);
      if (setting->kind == SettingKind::kChoice) {
        // The cast makes a negative initial index a huge number, so this one comparison refuses
        // both ends of the range.
        EXPECT_LT(static_cast<std::size_t>(setting->initialIndex), setting->choices.size())
            << setting->key;
      }
    }
  }
  // An unknown key gives a result with a null group, which a caller has to check before following
  // the pointer.
  EXPECT_EQ(FindSetting("no_such_setting").group, nullptr);
}

// A number's code is its minimum plus the index: for the watchdog timeout 0 gives 3, 252 gives
// 255, and -1 gives 2, one below the range. A choice looks its code up in its list, and what -1
// gives there depends on the setting: -1 itself for kWwan1, but 60, 1, 64 and 128 for the four
// tracker settings.
TEST(CatalogueTest, IndexesMapToWhatThePagesSend) {
  const struct {
    const Setting& setting;
    int index;
    std::int32_t sent;
  } cases[] = {
      {kWwan1, 0, 0},
      {kWwan1, 1, 1},
      {kWwan1, -1, -1},  // no selection: the index itself
      {kWatchdogTimeout, 0, 3},
      {kWatchdogTimeout, 252, 255},
      {kWatchdogTimeout, -1, 2},
      {kAlarmHour, 23, 23},
      {kPowerOnTime, 2, 2},
      {kWwan2Sim, 1, 1},  // "SIM Card 4" is the module's second card
      {kTrackerActivationTime, 5, 600},
      {kTrackerActivationTime, -1, 60},
      {kTrackerSendPeriod, 5, 43200},
      {kTrackerSendPeriod, -1, 1},
      {kTrackerAccelerationForce, 3, 255},
      {kTrackerAccelerationForce, -1, 64},
      {kTrackerTiltAngle, 2, 196},
      {kTrackerTiltAngle, -1, 128},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodeForIndex(c.setting, c.index), c.sent) << c.setting.key << " index " << c.index;
  }
}

TEST(CatalogueTest, ListItemsAreThePagesTexts) {
  const auto timeouts = ListItems(kWatchdogTimeout);
  // 3 to 255 with both ends makes 255 - 3 + 1 = 253 items. The size is asserted first because
  // front and back need a vector that is not empty.
  ASSERT_EQ(timeouts.size(), 253u);
  EXPECT_EQ(timeouts.front(), "3");
  EXPECT_EQ(timeouts.back(), "255");
  EXPECT_EQ(ListItems(kAlarmMinute).size(), 60u);
  EXPECT_EQ(ListItems(kPowerOnTime)[2], "1Min");
  EXPECT_EQ(ListItems(kTrackerTiltAngle)[0], "30\u00B0");
  // The slots are padded to two digits, so the first is "01" and not "1".
  EXPECT_EQ(PhoneSlotItems(),
            (std::vector<std::string>{"01", "02", "03", "04", "05", "06", "07", "08", "09", "10"}));
}

// The rows stand on both sides of a limit: 63 and 64 bytes for the APN, 3 and 2 for the timeout. A
// value here is the code itself, not a list index, so a timeout of 3 is the lowest one accepted.
// The row with the NUL gives its length, 9, because a string made from the bare literal would end
// at the NUL and be accepted as "in".
TEST(CatalogueTest, ProblemsNameWhatIsWrong) {
  const struct {
    const Setting& setting;
    Value value;
    const char* problem;  // nullptr: accepted
  } cases[] = {
      {kWwan1, 1, nullptr},
      {kWwan1, 2, "2 is not one of disable, enable"},
      {kWwan1, std::string("enabled"), "\"enabled\" is not one of disable, enable"},
      {kWatchdogTimeout, 3, nullptr},
      {kWatchdogTimeout, 2, "2 is not a whole number from 3 to 255"},
      {kWatchdogTimeout, 256, "256 is not a whole number from 3 to 255"},
      {kApn, std::string(63, 'a'), nullptr},
      {kApn, std::string(64, 'a'), "too long: 64 bytes, at most 63"},
      {kMachineName, std::string(16, 'm'), "too long: 16 bytes, at most 15"},
      {kPhoneNumbers[9], std::string(19, '5'), nullptr},
      {kPhoneNumbers[9], std::string(20, '5'), "too long: 20 bytes, at most 19"},
      {kApn, std::string("in\0ternet", 9), "holds a NUL character"},
      {kDns1, std::string("10.1.2.3"), nullptr},
      {kDns1, std::string("255.255.255.255"), nullptr},
      {kDns1, std::string("10.1.2"), "\"10.1.2\" is not an address such as 10.1.2.3"},
      {kDns1, std::string("10.1.2.256"), "\"10.1.2.256\" is not an address such as 10.1.2.3"},
      {kDns1, std::string("10.01.2.3"), "\"10.01.2.3\" is not an address such as 10.1.2.3"},
      {kDns1, std::string("10.1.2.3."), "\"10.1.2.3.\" is not an address such as 10.1.2.3"},
  };
  for (const auto& c : cases) {
    const auto problem = Problem(c.setting, c.value);
    if (c.problem == nullptr) {
      // The text after << is evaluated only when the expectation fails, and then problem holds a
      // value to dereference.
      EXPECT_FALSE(problem) << c.setting.key << ": " << *problem;
    } else {
      // value_or lets a value that was wrongly accepted fail with a readable text instead of
      // reading an empty optional.
      EXPECT_EQ(problem.value_or("accepted"), c.problem) << c.setting.key;
    }
  }
}

// Coding 0 counts bytes, up to 127, and coding 1 counts UTF-16 units, up to 63.
TEST(CatalogueTest, SmsTextLimitDependsOnTheCoding) {
  EXPECT_FALSE(SmsTextProblem(0, std::string(127, 'a')));
  EXPECT_EQ(SmsTextProblem(0, std::string(128, 'a')).value_or(""),
            "too long for sms_coding ascii: 128 bytes, at most 127");
  EXPECT_TRUE(SmsTextProblem(0, "Gr\u00FC\u00DFe"));  // beyond ASCII
  std::string umlauts;
  // Each of these letters is two bytes in UTF-8 but one UTF-16 unit, so a limit of 63 counted in
  // bytes would refuse this text. One more "a" makes 64 units.
  for (int i = 0; i < 63; ++i) umlauts += "\u00FC";  // 126 bytes, 63 units
  EXPECT_FALSE(SmsTextProblem(1, umlauts));
  EXPECT_EQ(SmsTextProblem(1, umlauts + "a").value_or(""),
            "too long for sms_coding unicode: 64 UTF-16 units, at most 63");
  // Even an empty text is refused when the coding is neither 0 nor 1.
  EXPECT_TRUE(SmsTextProblem(2, ""));
}

// Writes a value other than the board's into every group and reads it back: catches a getter
// or setter whose argument order does not match the group's members.
using GroupRoundTripTest = test::ConnectedBoard;

TEST_F(GroupRoundTripTest, EveryGroupReadsBackWhatItWrote) {
  for (const CallGroup& group : Groups()) {
    // The getter fills the values in place, so the vector needs one element for each member
    // beforehand.
    std::vector<Value> before(group.members.size());
    ASSERT_TRUE(group.read(before).Succeeded()) << group.getter;
    std::vector<Value> wanted;
    for (std::size_t i = 0; i < before.size(); ++i) {
      // The member's position goes into the value, so that two numbers with the same minimum
      // differ: members 0 and 1 get the minimum plus 7 and plus 8. With equal values, swapped
      // arguments would go unnoticed.
      wanted.push_back(test::OtherValue(*group.members[i], before[i], i));
    }
    // If nothing differed, a setter that does nothing would pass the comparison below.
    ASSERT_NE(wanted, before) << group.setter;
    ASSERT_TRUE(group.write(wanted).Succeeded()) << group.setter;
    std::vector<Value> after(group.members.size());
    ASSERT_TRUE(group.read(after).Succeeded()) << group.getter;
    EXPECT_EQ(after, wanted) << group.setter;
  }
}

TEST_F(GroupRoundTripTest, SmsMessageKeepsTextBeyondAsciiInTheUnicodeCoding) {
  const CallGroup& group = *FindSetting("sms_text").group;
  // The coding comes before the text, in the order of the group's members.
  const std::vector<Value> wanted{1, std::string("Gr\u00FC\u00DFe \u263A")};
  ASSERT_TRUE(group.write(wanted).Succeeded());
  std::vector<Value> after(2);
  ASSERT_TRUE(group.read(after).Succeeded());
  EXPECT_EQ(after, wanted);
}

TEST_F(GroupRoundTripTest, AlarmTimeSetsTheClockFirstAndNotTheAlarmWhenTheClockFails) {
  const CallGroup& group = *FindSetting("alarm_hour").group;
  const std::vector<Value> wanted{6, 30, 0};
  // The journal is emptied so that the counts below hold nothing but this write's calls.
  sim::ClearJournal();
  ASSERT_TRUE(group.write(wanted).Succeeded());
  const auto journal = sim::Journal();
  // Asserted, not expected, because the lines below index both entries.
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[0].function, "SetRTCTimer");
  EXPECT_EQ(journal[1].function, "SetAlarmTimer");
  EXPECT_EQ(journal[1].args, (std::vector<std::int64_t>{6, 30, 0}));

  sim::FailFunction("SetRTCTimer");
  sim::ClearJournal();
  // The outcome names the call that failed. The failed call is itself in the journal, so a size of
  // 1 means that SetAlarmTimer was not reached.
  const CallOutcome outcome = group.write(std::vector<Value>{7, 0, 0});
  EXPECT_EQ(outcome.function, "SetRTCTimer");
  EXPECT_FALSE(outcome.Succeeded());
  EXPECT_EQ(sim::Journal().size(), 1u);
}

TEST_F(GroupRoundTripTest, AlarmTimeSetsTheClockToTheGivenClocksTime) {
  sim::ClearJournal();
  // The clock is passed in as a function, so the time sent to the board is a known one and can be
  // compared exactly.
  const CallOutcome outcome = WriteAlarmTime([] { return TimeOfDay{13, 14, 15}; }, 6, 30, 0);
  ASSERT_TRUE(outcome.Succeeded());
  EXPECT_FALSE(ClockSetFailed(outcome));
  const auto journal = sim::Journal();
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[0].args, (std::vector<std::int64_t>{13, 14, 15}));

  sim::FailFunction("SetAlarmTimer");
  // ClockSetFailed tells the two failures apart: here the clock was set and the alarm was not.
  const CallOutcome alarmFailed = WriteAlarmTime([] { return TimeOfDay{1, 2, 3}; }, 6, 30, 0);
  EXPECT_FALSE(alarmFailed.Succeeded());
  EXPECT_FALSE(ClockSetFailed(alarmFailed));
  sim::FailFunction("SetRTCTimer");
  // The clock is set before the alarm, so its failure is the one reported whether or not
  // SetAlarmTimer would fail too.
  EXPECT_TRUE(ClockSetFailed(WriteAlarmTime([] { return TimeOfDay{1, 2, 3}; }, 6, 30, 0)));
}

}  // namespace
}  // namespace kmr4150::settings
