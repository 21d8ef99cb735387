// kmr4150-status' command line, its output file and what it asks of the board.
#include <sys/stat.h>

#include <set>

#include "ExpositionParser.h"
#include "OrdinaryUser.h"
#include "ScratchFolder.h"
#include "StatusBoard.h"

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
