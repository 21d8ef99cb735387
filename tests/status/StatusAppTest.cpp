// kmr4150-status' command line, its output file and what it asks of the board.
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <set>

#include "ExpositionParser.h"
#include "OrdinaryUser.h"
#include "ScratchFolder.h"
#include "StatusBoard.h"
#include "update_history/StateFolder.h"

namespace kmr4150::status::test {
namespace {

using files::ScratchFolder;

class StatusAppTest : public StatusBoard {};

TEST_F(StatusAppTest, ReadsTheBoardOnceAndWritesNothingToIt) {
  Status({"--prometheus"});
  const std::vector<sim::JournalEntry> journal = sim::Journal();
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal.front().function, "Connect");
  EXPECT_EQ(journal.back().function, "Disconnect");
  std::multiset<std::string> calls;
  for (const sim::JournalEntry& entry : journal) calls.insert(entry.function);
  for (const std::string& function : calls) {
    EXPECT_TRUE(function.starts_with("Get") || function == "Connect" || function == "Disconnect")
        << function;
    EXPECT_EQ(calls.count(function), 1u) << function;
  }
}

TEST_F(StatusAppTest, OutputFileIsReplacedAndNothingPrinted) {
  const ScratchFolder folder;
  const std::string path = folder / "kmr4150.prom";
  ScratchFolder::Put(path, "stale\n");
  ::chmod(path.c_str(), 0644);
  const Run run = Status({"--prometheus", "--output", path});
  EXPECT_EQ(run.status, kExitRead) << run.err;
  EXPECT_EQ(run.out, "");
  const auto parsed = ParseExposition(ScratchFolder::Get(path));
  ASSERT_TRUE(std::holds_alternative<Exposition>(parsed)) << std::get<std::string>(parsed);
  EXPECT_EQ(std::get<Exposition>(parsed).Value("kmr4150_up"), 1);
  EXPECT_EQ(folder.Entries(), 1u) << "a temporary stayed behind";
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST_F(StatusAppTest, WithoutABoardTheFileSaysSo) {
  const ScratchFolder folder;
  const std::string path = folder / "kmr4150.prom";
  ScratchFolder::Put(path, "# TYPE kmr4150_up gauge\nkmr4150_up 1\n");
  sim::SetConnectFails(true);
  const Run run = Status({"--prometheus", "-o", path});
  EXPECT_EQ(run.status, kExitNoConnection);
  const auto parsed = ParseExposition(ScratchFolder::Get(path));
  ASSERT_TRUE(std::holds_alternative<Exposition>(parsed)) << std::get<std::string>(parsed);
  EXPECT_EQ(std::get<Exposition>(parsed).Value("kmr4150_up"), 0);
}

TEST_F(StatusAppTest, AFileThatCannotBeWrittenFailsTheRun) {
  const ScratchFolder folder;
  for (const std::string& path : {folder / "missing/kmr4150.prom", folder / ""}) {
    const Run run = Status({"--json", "--output", path});
    EXPECT_EQ(run.status, kExitBadArguments) << path;
    EXPECT_NE(run.err.find("cannot write " + path), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(StatusAppTest, AFileItsUserMayNotWriteIsLeftAsItIs) {
  const ScratchFolder folder;
  ASSERT_EQ(::chmod((folder / "").c_str(), 0777), 0);
  const std::string path = folder / "kmr4150.prom";
  ScratchFolder::Put(path, "kept");
  if (files::RunningAsRoot()) {
    ASSERT_EQ(::chown(path.c_str(), files::kOrdinaryUid, files::kOrdinaryGid), 0);
  }
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  const auto failure = files::AsOrdinaryUser([&]() -> std::optional<std::string> {
    const Run run = Status({"--prometheus", "-o", path});
    if (run.status == kExitRead) return std::nullopt;
    return std::to_string(run.status) + " " + run.err;
  });
  EXPECT_EQ(failure, "2 kmr4150-status: cannot write " + path +
                         ": Permission denied: this user may not write the file\n");
  EXPECT_EQ(ScratchFolder::Get(path), "kept");
}

TEST_F(StatusAppTest, BadArgumentsTouchNoBoard) {
  const std::vector<std::string> cases[] = {
      {"--json", "--text"}, {"--prometheus", "--prometheus"}, {"-o"},
      {"-o", ""},           {"-o", "a", "-o", "b"},           {"--yaml"},
      {"status"},
  };
  for (const auto& args : cases) {
    sim::ClearJournal();
    const Run run = Status(args);
    EXPECT_EQ(run.status, kExitBadArguments) << args.front();
    EXPECT_NE(run.err.find("Usage:"), std::string::npos);
    EXPECT_TRUE(sim::Journal().empty()) << args.front();
  }
  const Run help = Status({"--help"});
  EXPECT_EQ(help.status, kExitRead);
  EXPECT_TRUE(help.out.starts_with("Usage: kmr4150-status"));
  EXPECT_TRUE(sim::Journal().empty());
}

}  // namespace
}  // namespace kmr4150::status::test

namespace kmr4150::status::test {
namespace {

// The MCU's firmware and the last update attempt of the vehicle's history, under the names the
// alert rules use.
TEST_F(StatusAppTest, ReportsTheMcuFirmwareAndTheLastUpdateAttempt) {
  SetKnownValues();
  const ScratchFolder folder;
  const std::string state = folder / "state";
  const auto metrics = [&] {
    const Run run = Status({"--prometheus", "--state-dir", state});
    auto parsed = ParseExposition(run.out);
    EXPECT_TRUE(std::holds_alternative<Exposition>(parsed)) << run.out;
    return std::make_pair(run.status, std::get<Exposition>(parsed));
  };
  const auto [noHistory, without] = metrics();
  EXPECT_EQ(noHistory, kExitRead);
  EXPECT_EQ(without.Value("kmr4150_mcu_firmware_info",
                          {{"version", "PX318M07"}, {"last_update_result", "none"}}),
            1);
  EXPECT_EQ(without.Value("kmr4150_mcu_last_update_timestamp_seconds"), std::nullopt);

  const history::StateFolder folderState(state);
  ASSERT_EQ(folderState.Prepare(), std::nullopt);
  ASSERT_EQ(
      folderState.RecordAttempt({{"time", 1765771000}, {"result", "updated"}, {"status", 0}}, {}),
      std::nullopt);
  ASSERT_EQ(folderState.RecordAttempt(
                {{"time", 1765772000}, {"result", "verify_failed"}, {"status", 7}}, {}),
            std::nullopt);
  // A read-back afterwards (--verify) is no update attempt.
  ASSERT_EQ(folderState.RecordAttempt({{"time", 1765773000},
                                       {"command", "verify"},
                                       {"result", "readback_differs"},
                                       {"status", 27}},
                                      {}),
            std::nullopt);
  const auto [withHistory, with] = metrics();
  EXPECT_EQ(withHistory, kExitRead);
  EXPECT_EQ(with.Value("kmr4150_mcu_firmware_info",
                       {{"version", "PX318M07"}, {"last_update_result", "verify_failed"}}),
            1);
  EXPECT_EQ(with.Value("kmr4150_mcu_last_update_timestamp_seconds"), 1765772000);

  const auto json = nlohmann::json::parse(Status({"--json", "--state-dir", state}).out);
  EXPECT_EQ(json["mcu_update"], nlohmann::json::parse(R"({"firmware_version": "PX318M07",
                                      "last_update_result": "verify_failed",
                                      "last_update_time": 1765772000})"));
  // STATE_DIRECTORY, as systemd sets it, names the folder too.
  ::setenv("STATE_DIRECTORY", state.c_str(), 1);
  EXPECT_NE(Status({"--text"}).out.find("verify_failed, 2025-12-15 04:13:20 UTC"),
            std::string::npos);

  // A damaged history is said and counted, never taken for none.
  ScratchFolder::Put(folderState.HistoryPath(), "{\"time\": 1}\n");
  const auto [damagedStatus, damaged] = metrics();
  EXPECT_EQ(damagedStatus, kExitSomeFailed);
  EXPECT_EQ(damaged.Value("kmr4150_mcu_firmware_info",
                          {{"version", "PX318M07"}, {"last_update_result", "unreadable"}}),
            1);
}

}  // namespace
}  // namespace kmr4150::status::test
