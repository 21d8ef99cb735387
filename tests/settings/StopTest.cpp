// A stop signal that came before kmr4150-settings reached the board: apply writes nothing and
// says so in its report, dump and diff print nothing that would be partial; each ends with
// 128 + the signal. (SharedBoardTest stops real runs midway.)
#include <csignal>

#include "SettingsAppTest.h"

namespace kmr4150::settings::test {
namespace {

using StopTest = SettingsAppTest;

TEST_F(StopTest, ApplyWritesNothingAndReportsItTextAndJson) {
  const std::string profile = Profile({{"gps", "disable"}, {"apn", "fleet"}});
  StopRequest interrupt;
  interrupt.Request(SIGINT);
  const Run text = Command({"apply", profile, "--save"}, interrupt);
  EXPECT_EQ(text.status, 130);
  EXPECT_EQ(text.out, "Stopped: stopped by SIGINT; nothing more written.\nNothing was written.\n");
  EXPECT_EQ(text.err, "kmr4150-settings: stopped by SIGINT; nothing more written\n");

  StopRequest hangUp;
  hangUp.Request(SIGHUP);
  const Run json = Command({"apply", profile, "--json"}, hangUp);
  EXPECT_EQ(json.status, 129);
  const Json report = Json::parse(json.out);
  EXPECT_EQ(report.at("changed"), false);
  EXPECT_EQ(report.at("saved"), false);
  EXPECT_EQ(report.at("stopped"), (Json{{"signal", "SIGHUP"},
                                        {"message", "stopped by SIGHUP; nothing more written"},
                                        {"already_written", Json::array()}}));
  EXPECT_TRUE(SetterCalls().empty());
  EXPECT_EQ(DumpedSettings().at("gps"), "enable");
}

TEST_F(StopTest, DumpAndDiffPrintNothingAndEndWithTheSignalsStatus) {
  const std::string profile = Profile({{"gps", "disable"}});
  StopRequest terminate;
  terminate.Request(SIGTERM);
  const std::vector<std::string> runs[] = {{"dump"},
                                           {"diff", profile},
                                           {"apply", profile, "--check"},
                                           {"apply", profile, "--check", "--json"}};
  for (const auto& args : runs) {
    SCOPED_TRACE(args.back());
    const Run run = Command(args, terminate);
    EXPECT_EQ(run.status, 143);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "kmr4150-settings: stopped by SIGTERM; nothing printed\n");
  }
}

}  // namespace
}  // namespace kmr4150::settings::test
