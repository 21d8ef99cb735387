// kmr4150-board on a board with a state file: what it sets and makes fail through the socket of
// one program (this test's) reaches another program on the same file (kmr4150-status), and a
// scenario's steps reach both.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "ControlCommands.h"
#include "ControlSocket.h"
#include "KMR4150.h"
#include "KMR4150SimControl.h"
#include "ScratchFolder.h"
#include "ShellCommand.h"
#include "files/FileLock.h"

namespace kmr4150::board {
namespace {

using files::ScratchFolder;
using Json = nlohmann::json;
using namespace std::chrono_literals;

// This process is the first program on the board: its board shares the file that every test
// names, so the file is named before the board first serves a call.
class SharedBoardControlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new ScratchFolder;
    setenv("KMR4150_SIM_STATE", StatePath().c_str(), 1);
  }
  static void TearDownTestSuite() { delete folder_; }
  static std::string StatePath() { return *folder_ / "board.json"; }

  void SetUp() override {
    std::remove(StatePath().c_str());
    sim::Reset();
    ASSERT_EQ(Connect(), 1);
    std::string error;
    socket_ = ControlSocket::Listen(SocketPath(), RunControlLine, error);
    ASSERT_TRUE(socket_) << error;
  }
  void TearDown() override {
    socket_.reset();
    sim::Reset();
  }

  std::string SocketPath() const { return *folder_ / "board.sock"; }

  CommandRun Board(const std::string& arguments) const {
    return Shell(KMR4150_BOARD_PATH " --socket " + SocketPath() + " " + arguments + " 2>&1");
  }

  // The second program: kmr4150-status on the same file, its JSON document.
  static Json Status(int expectedExit) {
    const CommandRun run =
        Shell("env KMR4150_SIM_STATE=" + StatePath() + " " KMR4150_STATUS_PATH " --json");
    EXPECT_EQ(run.exitStatus, expectedExit) << run.output;
    return Json::parse(run.output, nullptr, false);
  }

  static ScratchFolder* folder_;
  std::unique_ptr<ControlSocket> socket_;
};

ScratchFolder* SharedBoardControlTest::folder_ = nullptr;

TEST_F(SharedBoardControlTest, AReadingAndAFactSetReachEveryProgramOnTheFile) {
  ASSERT_EQ(Board("set GetBackupBatteryVoltage 3400").exitStatus, 0);
  ASSERT_EQ(Board("set GetIgnitionStatus 0").exitStatus, 0);
  std::int32_t millivolts = 0;
  ASSERT_EQ(GetBackupBatteryVoltage(&millivolts), 1);
  EXPECT_EQ(millivolts, 3400);
  const Json status = Status(0);
  EXPECT_EQ(status["backup_battery"]["volts"], 3.4);
  EXPECT_EQ(status["power"]["ignition"]["code"], 0);
  // Discharging follows from the ignition off, in the other program too.
  EXPECT_EQ(status["backup_battery"]["status"]["code"], 3);
}

TEST_F(SharedBoardControlTest, ACountedFailureIsCountedOffByWhicheverProgramCalls) {
  ASSERT_EQ(Board("fail GetSupplyVoltage 2").exitStatus, 0);
  Json status = Status(1);
  EXPECT_TRUE(status["power"]["supply_volts"].is_null());
  EXPECT_EQ(status["failed_calls"], Json::array({"GetSupplyVoltage"}));
  std::int32_t millivolts = 0;
  EXPECT_EQ(GetSupplyVoltage(&millivolts), 0) << "the second of two, here";
  EXPECT_EQ(GetSupplyVoltage(&millivolts), 1);
  status = Status(0);
  EXPECT_TRUE(status["power"]["supply_volts"].is_number());
}

TEST_F(SharedBoardControlTest, AFailureUntilClearedStaysUntilClear) {
  ASSERT_EQ(Board("fail GetBackupBatteryVoltage").exitStatus, 0);
  ASSERT_EQ(Board("fail GetIMEI").exitStatus, 0);
  for (int run = 0; run < 2; ++run) {
    const Json status = Status(1);
    EXPECT_EQ(status["read_failures"], 2) << run;
  }
  ASSERT_EQ(Board("clear GetIMEI").exitStatus, 0);
  EXPECT_EQ(Status(1)["failed_calls"], Json::array({"GetBackupBatteryVoltage"}));
  ASSERT_EQ(Board("clear").exitStatus, 0);
  EXPECT_EQ(Status(0)["read_failures"], 0);
}

// Another program holds the state file's lock longer than the board waits for it (until every
// answer is in, where a user saw 12 s): every change says so within its bound, however many come
// at once, and no client is left to report an answer it did not get; readings go on meanwhile,
// from the file as it is.
TEST_F(SharedBoardControlTest,
       DuringAHoldOfTheLockChangesAreRefusedWithinTheirBoundAndReadingsGoOn) {
  ASSERT_EQ(Board("set GetBackupBatteryVoltage 3400").exitStatus, 0);
  ASSERT_EQ(Board("fail GetSupplyVoltage 1").exitStatus, 0);
  files::FileLock hold = files::FileLock::Acquire(StatePath() + ".lock", 0ms);
  ASSERT_TRUE(hold.Held()) << hold.Reason();

  const auto start = std::chrono::steady_clock::now();
  std::int32_t millivolts = 0;
  EXPECT_EQ(GetBackupBatteryVoltage(&millivolts), 1);
  EXPECT_EQ(millivolts, 3400);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "the reading waited";

  struct Answer {
    CommandRun run{-1, {}};
    std::chrono::steady_clock::duration took{};
  };
  std::vector<Answer> answers(3);
  std::vector<std::thread> clients;
  for (std::size_t client = 0; client < answers.size(); ++client) {
    clients.emplace_back([&, client] {
      const auto sent = std::chrono::steady_clock::now();
      answers[client].run = Board("set GetBackupBatteryVoltage " + std::to_string(3500 + client));
      answers[client].took = std::chrono::steady_clock::now() - sent;
    });
  }
  // A reading that would count a failure off is a change: it waits, and counts nothing off.
  std::int32_t supplyDuringHold = -1;
  clients.emplace_back([&] {
    std::int32_t supply = 0;
    supplyDuringHold = GetSupplyVoltage(&supply);
  });
  for (std::thread& client : clients) client.join();
  const std::string refusal = "kmr4150-board: error: the lock " + StatePath() +
                              ".lock is held by shared_board_control_tests, process " +
                              std::to_string(::getpid()) + " (waited 5 s)\n";
  for (const Answer& answer : answers) {
    EXPECT_EQ(answer.run.exitStatus, 1);
    EXPECT_EQ(answer.run.output, refusal);
    EXPECT_LT(answer.took, 6s);
  }
  EXPECT_EQ(GetBackupBatteryVoltage(&millivolts), 1);
  EXPECT_EQ(millivolts, 3400) << "a change refused was made all the same";
  EXPECT_EQ(supplyDuringHold, 0);
  hold.Release();
  EXPECT_EQ(GetSupplyVoltage(&millivolts), 0) << "the failure was counted off without the lock";
  EXPECT_EQ(GetSupplyVoltage(&millivolts), 1);
}

TEST_F(SharedBoardControlTest, RefusesWhatIsNoFailureOfAGetter) {
  struct Case {
    const char* arguments;
    const char* answer;
  };
  const Case cases[] = {
      {"fail SetGPSControl", "error: SetGPSControl cannot be made to fail"},
      {"fail GetSupplyVoltag", "error: GetSupplyVoltag cannot be made to fail"},
      {"fail GetSupplyVoltage 0", "error: not a count of 1 or more: 0"},
      {"fail GetSupplyVoltage -1", "error: not a count of 1 or more: -1"},
      {"fail GetSupplyVoltage 1 2", "error: fail takes a getter and a count or not"},
      {"fail", "error: fail takes a getter and a count or not"},
      {"clear GetSupplyVoltage now", "error: clear takes a getter or nothing"},
      {"clear NoSuchGetter", "error: NoSuchGetter cannot be made to fail"},
      {"clear SetGPSControl", "error: SetGPSControl cannot be made to fail"},
  };
  for (const Case& c : cases) {
    const CommandRun run = Board(c.arguments);
    EXPECT_EQ(run.exitStatus, 1) << c.arguments;
    EXPECT_EQ(run.output, std::string("kmr4150-board: ") + c.answer + "\n") << c.arguments;
  }
  EXPECT_EQ(Status(0)["read_failures"], 0);
}

TEST_F(SharedBoardControlTest, ADamagedFileRefusesTheChangeNamingTheFileAndWhyAndStaysAsItIs) {
  for (const std::string& damaged :
       {std::string("garbage"),
        std::string(R"({"settings": {}, "flash": {}, "readings": {"voltage": 1}})")}) {
    SCOPED_TRACE(damaged);
    ScratchFolder::Put(StatePath(), damaged);
    for (const char* command : {"set GetBackupBatteryVoltage 3400", "fail GetSupplyVoltage",
                                "fail GetSupplyVoltage 2", "clear GetSupplyVoltage", "clear"}) {
      const CommandRun run = Board(command);
      EXPECT_EQ(run.exitStatus, 1) << command;
      EXPECT_EQ(run.output.rfind(
                    "kmr4150-board: error: the state file " + StatePath() + " is refused: ", 0),
                0u)
          << command << ": " << run.output;
    }
    EXPECT_EQ(ScratchFolder::Get(StatePath()), damaged);
    Status(3);
  }
}

TEST_F(SharedBoardControlTest, PlaysAScenarioInOrderAndStopsAtTheFirstStepRefused) {
  const std::string scenario = *folder_ / "battery.scenario";
  ScratchFolder::Put(scenario,
                     "# the battery running down\n"
                     "0     set GetBackupBatteryVoltage 3900\n"
                     "0.05  set GetBackupBatteryVoltage 3400\n"
                     "0.1   fail GetSupplyVoltage 1\n");
  const CommandRun played = Board("play " + scenario);
  EXPECT_EQ(played.exitStatus, 0) << played.output;
  EXPECT_EQ(played.output,
            "0.000 s: set GetBackupBatteryVoltage 3900\nok\n"
            "0.050 s: set GetBackupBatteryVoltage 3400\nok\n"
            "0.100 s: fail GetSupplyVoltage 1\nok\n");
  const Json status = Status(1);
  EXPECT_EQ(status["backup_battery"]["volts"], 3.4);
  EXPECT_EQ(status["failed_calls"], Json::array({"GetSupplyVoltage"}));

  ScratchFolder::Put(scenario,
                     "0 set GetBackupBatteryVoltage 3300\n"
                     "0 set GetBackupBatteryVoltage 1 2\n"
                     "0 set GetBackupBatteryVoltage 3200\n");
  const CommandRun stopped = Board("play " + scenario);
  EXPECT_EQ(stopped.exitStatus, 1);
  EXPECT_NE(stopped.output.find("scenario " + scenario + " stopped at line 2"), std::string::npos)
      << stopped.output;
  EXPECT_EQ(Status(0)["backup_battery"]["volts"], 3.3) << "the step after it is not sent";

  ScratchFolder::Put(scenario, "0 key\n1 reboot\n");
  const CommandRun refused = Board("play " + scenario);
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_EQ(refused.output,
            "kmr4150-board: scenario " + scenario + " refused, line 2: unknown command: reboot\n")
      << "nothing sent before the whole file is checked";
  EXPECT_EQ(Board("play").exitStatus, 2);

  // With no board to answer, a scenario fails before its first step, one without a step too.
  for (const char* content : {"", "# nothing yet\n\n", "60 key\n"}) {
    ScratchFolder::Put(scenario, content);
    const CommandRun unanswered = Shell(
        KMR4150_BOARD_PATH " --socket " + *folder_ / "nobody.sock" + " play " + scenario + " 2>&1",
        5);
    EXPECT_EQ(unanswered.exitStatus, 1) << content;
    EXPECT_EQ(unanswered.output, "kmr4150-board: cannot reach the board at " +
                                     *folder_ / "nobody.sock" + ": No such file or directory\n")
        << content;
  }
  EXPECT_EQ(Board("play " + *folder_ / "none").output,
            "kmr4150-board: cannot read the scenario " + *folder_ / "none" + ": no such file\n");
}

}  // namespace
}  // namespace kmr4150::board
