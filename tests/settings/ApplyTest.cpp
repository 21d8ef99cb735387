// kmr4150-settings in-process on the simulated board: dump, apply, diff, their reports and
// exit statuses.
#include <gtest/gtest.h>

#include <optional>

#include "KMR4150SimControl.h"
#include "OtherValues.h"
#include "SettingsAppTest.h"

namespace kmr4150::settings {
namespace {

using ApplyTest = test::SettingsAppTest;

// A round trip: the values of one board go through a dump file onto a freshly reset one, and the
// two dumps are compared. The second apply then shows that the comparison with the board, not the
// profile alone, decides what is written.
TEST_F(ApplyTest, DumpAppliedToABoardWithOtherValuesMakesThemEqualAndASecondApplyChangesNothing) {
  ASSERT_TRUE(test::ChangeEverySetting());
  const Run dump = Command({"dump", "-o", (dir_ / "good.json").string()});
  ASSERT_EQ(dump.status, 0) << dump.err;
  const Json good = DumpedSettings();

  sim::Reset();  // the next vehicle, fresh from the factory
  ASSERT_EQ(Connect(), 1);
  const Json fresh = DumpedSettings();
  // Checks the premise of the test. A setting that already had the same value on the fresh board
  // would be skipped by the apply, and its transfer would go untested.
  for (const auto& [key, value] : good.items()) {
    EXPECT_NE(fresh.at(key), value) << key << " was already equal";
  }

  const Run first = Command({"apply", (dir_ / "good.json").string(), "--json"});
  ASSERT_EQ(first.status, 0) << first.err;
  const Json report = Json::parse(first.out);
  EXPECT_TRUE(report.at("changed"));
  // One change per setting, which holds because the loop above found each of them different.
  EXPECT_EQ(report.at("changes").size(), good.size());
  EXPECT_EQ(DumpedSettings(), good);

  // Forgets the setter calls of the first apply, so that SetterCalls below speaks for the later
  // ones alone.
  sim::ClearJournal();
  const Run second = Command({"apply", (dir_ / "good.json").string(), "--json"});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_FALSE(Json::parse(second.out).at("changed"));
  EXPECT_TRUE(Json::parse(second.out).at("changes").empty());
  EXPECT_TRUE(SetterCalls().empty());
  EXPECT_EQ(Command({"apply", (dir_ / "good.json").string()}).out,
            "No change: the board already matches the profile.\n");
}

TEST_F(ApplyTest, DumpNamesValuesReadablyAndKeepsTheBoardFactsApart) {
  // Set directly on the board to something other than the fresh board's 60, so the 42 in the dump
  // must have been read from the device.
  ASSERT_EQ(SetWatchdogTimer(42), 1);
  const Run run = Command({"dump"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Json profile = Json::parse(run.out);
  EXPECT_EQ(profile.at("format"), "kmr4150-settings 1");
  EXPECT_EQ(profile.at("settings").at("wwan1"), "enable");
  EXPECT_EQ(profile.at("settings").at("watchdog_timeout_s"), 42);
  EXPECT_EQ(profile.at("settings").at("apn"), "internet");
  EXPECT_EQ(profile.at("settings").at("tracker_acceleration_force"), "8g");
  EXPECT_EQ(profile.at("board").at("imei"), "356938035643809");
  EXPECT_EQ(profile.at("board").at("mcu_version"), 7);

  // Another board's facts in a profile are not applied.
  Json edited = profile;
  // The settings stay as dumped, so a setter call after this edit could only come from the board
  // section. That section is accepted, unlike the misspelt "setting" in the test of bad profiles.
  edited["board"]["imei"] = "000000000000000";
  sim::ClearJournal();
  EXPECT_EQ(Command({"apply", WriteFile("p.json", edited.dump())}).status, 0);
  EXPECT_TRUE(SetterCalls().empty());
}

TEST_F(ApplyTest, EachKindOfBadProfileIsRefusedNamingTheKeyWithNothingWritten) {
  // A null message marks a profile that must be accepted. That row switches the SMS coding to
  // Unicode on the board shared by all rows, so it has to stay behind the row that relies on the
  // ASCII coding.
  const struct {
    const char* profile;
    const char* message;
  } cases[] = {
      {R"({"settings": {"gps": "disable", "wwan3": "enable"}})", "wwan3: unknown setting"},
      {R"({"settings": {"gps": "off"}})", "gps: \"off\" is not one of disable, enable"},
      {R"({"settings": {"gps": 0}})", "gps: 0 is not one of disable, enable"},
      {R"({"settings": {"watchdog_timeout_s": 300}})",
       "watchdog_timeout_s: 300 is not a whole number from 3 to 255"},
      {R"({"settings": {"watchdog_timeout_s": "42"}})",
       "watchdog_timeout_s: \"42\" is not a whole number from 3 to 255"},
      {R"({"settings": {"watchdog_timeout_s": 4.5}})",
       "watchdog_timeout_s: 4.5 is not a whole number from 3 to 255"},
      {R"({"settings": {"machine_name": "a-name-of-twenty-chr"}})",
       "machine_name: too long: 20 bytes, at most 15"},
      {R"({"settings": {"server_ip": "10.1.2"}})",
       "server_ip: \"10.1.2\" is not an address such as 10.1.2.3"},
      {R"({"settings": {"apn": 5}})", "apn: 5 is not a text of at most 63 bytes"},
      {R"({"setting": {}})", "setting: unknown section"},
      {R"({"format": "kmr4150-settings 2", "settings": {}})", "format: \"kmr4150-settings 2\""},
      {R"({"settings": {"gps": "disable",})", "not JSON"},
      {R"({"settings": {"gps": "disable", "gps": "enable"}})", "gps: given twice"},
      {R"([1, 2])", "the profile is not a JSON object"},
      // Checked against the board: its SMS coding is ASCII.
      {R"({"settings": {"sms_text": "Gr\u00fc\u00dfe"}})",
       "sms_text: holds characters beyond ASCII"},
      {R"({"settings": {"sms_coding": "unicode", "sms_text": "Gr\u00fc\u00dfe", "gps": "disable"}})",
       nullptr},
  };
  for (const auto& c : cases) {
    sim::ClearJournal();
    const Run run = Command({"apply", WriteFile("bad.json", c.profile)});
    // The same text that was refused under ASCII passes here, because the profile brings the
    // Unicode coding along: the check uses the coding the board will have, not the one it has now.
    if (c.message == nullptr) {
      EXPECT_EQ(run.status, 0) << c.profile << "\n" << run.err;
      continue;
    }
    EXPECT_EQ(run.status, 2) << c.profile;
    // Without --json the problems go to the error stream and standard output stays empty.
    EXPECT_EQ(run.out, "") << c.profile;
    // Searched for as a part of the output, so a row may give just the start of its message.
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.profile << "\n" << run.err;
    EXPECT_NE(run.err.find("nothing written"), std::string::npos) << run.err;
    EXPECT_TRUE(SetterCalls().empty()) << c.profile;
  }
}

TEST_F(ApplyTest, MemberLeftOutThatTheSetterWouldRefuseIsAskedForWithNothingWritten) {
  // The three outputs are wwan1, its wake-up and wwan2, the same order in which SetWWANControl
  // takes them. The 2 in the middle is a value the setter would refuse.
  ASSERT_TRUE(sim::SetOutputs("GetWWANStatus", {1, 2, 1}));  // a wake-up state of no list
  sim::ClearJournal();
  // The profile names wwan2 alone of its group, so the wake-up would have to be written back as
  // read. The gps change is valid by itself but is held back too, since planning fails before the
  // first write.
  const Run run = Command({"apply", Profile({{"gps", "disable"}, {"wwan2", "disable"}})});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("wwan1_wakeup: the board holds 2, which SetWWANControl cannot write back"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(SetterCalls().empty());
  // Naming the wake-up in the profile replaces the value that could not be written back, and the
  // same group goes through.
  EXPECT_EQ(Command({"apply", Profile({{"wwan2", "disable"}, {"wwan1_wakeup", "enable"}})}).status,
            0);
}

// Three different mistakes in one profile: a value outside the list, an unknown key and an address
// of five parts. Checking must go on after the first for the count to reach 3.
TEST_F(ApplyTest, EveryProblemOfAProfileIsListedAtOnce) {
  const Run run = Command(
      {"apply", Profile({{"gps", "of"}, {"bt9", "enable"}, {"dns1", "1.2.3.4.5"}}), "--json"});
  EXPECT_EQ(run.status, 2);
  const Json report = Json::parse(run.out);
  EXPECT_FALSE(report.at("changed"));
  EXPECT_EQ(report.at("problems").size(), 3u);
}

// The apply writes wwan1, then gps, then apn, and stops at the first setter that fails. With
// SetGPSControl failing, wwan1 is on the board, gps is not, and apn has not been tried.
TEST_F(ApplyTest, FailingSetterMidWayIsReportedWithWhatWasAlreadyWritten) {
  const std::string profile =
      Profile({{"wwan1", "disable"}, {"gps", "disable"}, {"apn", "fleet.example"}});
  sim::FailFunction("SetGPSControl");
  const Run run = Command({"apply", profile, "--json"});
  EXPECT_EQ(run.status, 1);
  const Json report = Json::parse(run.out);
  // True although the run failed: wwan1 did change on the board.
  EXPECT_TRUE(report.at("changed"));
  EXPECT_EQ(report.at("failure").at("function"), "SetGPSControl");
  EXPECT_EQ(report.at("failure").at("already_written"), Json::array({"wwan1"}));
  EXPECT_NE(run.err.find("SetGPSControl failed (result 0) for gps"), std::string::npos);
  sim::ClearFailures();
  EXPECT_EQ(DumpedSettings().at("wwan1"), "disable");
  EXPECT_EQ(DumpedSettings().at("apn"), "internet") << "written after the failure";

  // The same profile again finishes the job. It is compared with the board anew, so wwan1 already
  // matches and 2 of the 3 settings remain to be changed.
  const Run text = Command({"apply", profile});
  EXPECT_EQ(text.status, 0) << "the rest once the device answers";
  EXPECT_EQ(text.out,
            "gps: enable -> disable\napn: \"internet\" -> \"fleet.example\"\n"
            "Changed 2 settings.\n");
}

// The reading of gps succeeds and would lead to a change, yet SetGPSControl is not called: the
// values are read before the first setter runs, so a failing getter leaves the board as it was.
TEST_F(ApplyTest, FailingReadBeforeAnyWriteWritesNothing) {
  sim::FailFunction("Get3GAPN", -3);
  sim::ClearJournal();
  const Run run = Command({"apply", Profile({{"gps", "disable"}, {"apn", "x"}})});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("Get3GAPN failed (result -3) for apn"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Nothing was written."), std::string::npos);
  EXPECT_TRUE(SetterCalls().empty());
}

// Neither command calls a setter, and both exit with 0 although the board differs from the
// profile. A script has to look at the output, not the status, to learn of differences.
TEST_F(ApplyTest, CheckAndDiffWriteNothingAndSayWhatWouldChange) {
  const std::string profile = Profile({{"gps", "disable"}, {"watchdog_timeout_s", 42}});
  sim::ClearJournal();
  const Run check = Command({"apply", profile, "--check", "--json"});
  EXPECT_EQ(check.status, 0);
  const Json report = Json::parse(check.out);
  // Under --check this means that an apply would change something; the "written": false of each
  // entry says that it has not happened.
  EXPECT_TRUE(report.at("changed"));
  EXPECT_TRUE(report.at("check"));
  EXPECT_EQ(report.at("changes"),
            Json::parse(R"([{"setting": "gps", "old": "enable", "new": "disable", "written": false},
                            {"setting": "watchdog_timeout_s", "old": 60, "new": 42,
                             "written": false}])"));
  const Run diff = Command({"diff", profile});
  EXPECT_EQ(diff.status, 0);
  EXPECT_EQ(diff.out,
            "gps: board enable, profile disable\nwatchdog_timeout_s: board 60, profile 42\n");
  EXPECT_TRUE(SetterCalls().empty());
}

// One setter writes several settings at once, so those the profile leaves out must be read and
// passed back. Asking for wwan2 off turns 1, 1, 1 into 1, 1, 0, and a power-on time of 1h turns 3,
// 1, 5, 0 into 3, 1, 7, 0.
TEST_F(ApplyTest, GroupIsWrittenWholeWithItsOtherMembersAsTheBoardHoldsThem) {
  ASSERT_EQ(SetWWANControl(1, 1, 1), 1);
  ASSERT_EQ(SetDelayTimeOption(3, 1, 5, 0), 1);
  // Drops the two preparing calls above, which would otherwise count as writes of the apply.
  sim::ClearJournal();
  ASSERT_EQ(Command({"apply", Profile({{"wwan2", "disable"}, {"power_on_time", "1h"}})}).status, 0);
  std::vector<std::vector<std::int64_t>> writes;
  for (const auto& entry : sim::Journal()) {
    if (entry.function.starts_with("Set")) writes.push_back(entry.args);
  }
  EXPECT_EQ(SetterCalls(), (std::vector<std::string>{"SetWWANControl", "SetDelayTimeOption"}));
  EXPECT_EQ(writes, (std::vector<std::vector<std::int64_t>>{{1, 1, 0}, {3, 1, 7, 0}}));
}

TEST_F(ApplyTest, WatchdogGetsItsTimeOutBeforeItIsSwitchedOn) {
  // Listed the other way round: the order is the apply's, so the watchdog never runs on the old
  // time-out.
  sim::ClearJournal();
  ASSERT_EQ(
      Command({"apply", Profile({{"watchdog", "enable"}, {"watchdog_timeout_s", 42}})}).status, 0);
  // The comparison covers the order as well as the names. Both calls appear because the fresh
  // board differs in both settings.
  EXPECT_EQ(SetterCalls(), (std::vector<std::string>{"SetWatchdogTimer", "SetWatchdogControl"}));
}

TEST_F(ApplyTest, SaveStoresIntoFlashAtTheEnd) {
  ASSERT_EQ(Command({"apply", Profile({{"gps", "disable"}}), "--save"}).status, 0);
  EXPECT_EQ(SetterCalls().back(), "SetFlashUpdate");
  // After the power cycle the dump shows what the flash kept, so this fails if --save did not
  // store the new value.
  sim::PowerCycle();
  EXPECT_EQ(DumpedSettings().at("gps"), "disable");

  sim::FailFunction("SetFlashUpdate");
  // Needs the gps left disabled by the first half, or there would be no change to report. The
  // setter for gps succeeds and the save after it fails, so gps counts as already written though
  // it did not reach the flash.
  const Run run = Command({"apply", Profile({{"gps", "enable"}}), "--save", "--json"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Json::parse(run.out).at("failure").at("already_written"), Json::array({"gps"}));
}

// With --save the flash is written even when the comparison finds nothing to do. The report
// therefore says changed while its list of changes is empty.
TEST_F(ApplyTest, SavingIntoFlashIsAChangeEvenWhenNoSettingDiffers) {
  const std::string profile = Profile({{"gps", "enable"}});  // as the board is
  sim::ClearJournal();
  const Run json = Command({"apply", profile, "--save", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(SetterCalls(), std::vector<std::string>{"SetFlashUpdate"});
  const Json report = Json::parse(json.out);
  EXPECT_TRUE(report.at("changed")) << "the flash was written";
  EXPECT_TRUE(report.at("saved"));
  EXPECT_TRUE(report.at("changes").empty());

  EXPECT_EQ(Command({"apply", profile, "--save"}).out,
            "The board already matches the profile.\nSaved into the MCU's flash.\n");
  // Without --save nothing is written, and nothing is said to be.
  EXPECT_FALSE(Json::parse(Command({"apply", profile, "--json"}).out).at("changed"));
}

// The value decides, not the notation: 4.2e1 is 42 and passes, 42.5 is not whole, and 2.0 and
// 256.0 are whole but just outside 3 to 255. An empty taken stands for a refusal.
TEST_F(ApplyTest, AWholeNumberIsTakenWhateverItsSpelling) {
  const struct {
    const char* number;
    std::optional<std::int32_t> taken;
  } cases[] = {
      {"42.0", 42},
      {"4.2e1", 42},
      {"42e0", 42},
      {"255.0", 255},
      {"3.0", 3},
      {"42.5", std::nullopt},
      {"2.0", std::nullopt},
      {"256.0", std::nullopt},
      {"4.2e9", std::nullopt},  // whole, but beyond what the device's number holds
  };
  for (const auto& c : cases) {
    sim::ClearJournal();
    // The number is pasted into the text as spelt. Going through a Json value would write it out
    // again in the library's own form, and 4.2e1 would arrive as 42.0.
    const std::string profile = WriteFile(
        "p.json", std::string(R"({"settings": {"watchdog_timeout_s": )") + c.number + "}}");
    const Run run = Command({"apply", profile});
    if (!c.taken) {
      EXPECT_EQ(run.status, kExitBadProfile) << c.number;
      EXPECT_NE(run.err.find("is not a whole number from 3 to 255"), std::string::npos) << run.err;
      EXPECT_TRUE(SetterCalls().empty()) << c.number;
      continue;
    }
    EXPECT_EQ(run.status, kExitDone) << c.number << "\n" << run.err;
    EXPECT_EQ(DumpedSettings().at("watchdog_timeout_s"), *c.taken) << c.number;
  }
}

// The statuses checked here are 0 for success, 1 for a device call that failed, 2 for a wrong
// command line or unreadable profile, and 3 for no connection to the board.
TEST_F(ApplyTest, ExitStatusSaysWhatWentWrong) {
  const std::string profile = Profile({{"gps", "disable"}});
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{}, 2},
      {{"apply"}, 2},
      {{"apply", profile, "--force"}, 2},
      {{"apply", profile, "--check", "--save"}, 2},
      {{"dump", "-o"}, 2},
      {{"dump", "-o", ""}, 2},
      {{"frobnicate"}, 2},
      {{"apply", (dir_ / "missing.json").string()}, 2},
      {{"--help"}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Command(c.args).status, c.status) << ::testing::PrintToString(c.args);
  }
  sim::FailFunction("GetGPSStatus");
  const Run dump = Command({"dump"});
  EXPECT_EQ(dump.status, 1);
  // A dump that fails part-way prints nothing to standard output, so half a profile cannot be
  // mistaken for a full one.
  EXPECT_EQ(dump.out, "");
  EXPECT_NE(dump.err.find("GetGPSStatus failed (result 0) for gps"), std::string::npos) << dump.err;
  sim::ClearFailures();

  // The failing getter was cleared just before, so the status 3 below comes from the connection
  // alone. The profile is valid, which rules out status 2 for apply and diff.
  sim::SetConnectFails(true);
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"dump"}, {"apply", profile}, {"diff", profile}}) {
    const Run run = Command(args);
    EXPECT_EQ(run.status, 3) << args[0];
    EXPECT_NE(run.err.find("cannot connect to the board"), std::string::npos);
  }
}

}  // namespace
}  // namespace kmr4150::settings
