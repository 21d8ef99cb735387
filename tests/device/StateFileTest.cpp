// The simulated board's state file: what a session refuses, what it keeps, and what it never
// touches. Each StateFile stands for one program on the shared board.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "FileSizeLimit.h"
#include "OrdinaryUser.h"
#include "ScratchFolder.h"
#include "SharedFolder.h"
#include "StateCodec.h"
#include "StateFile.h"
#include "files/FileLock.h"

namespace kmr4150::board {
namespace {

using files::FileSizeLimit;
using files::ScratchFolder;
using namespace std::chrono_literals;

constexpr auto kShortLockTimeout = 100ms;

// One program's board: what it shares through the file.
struct Program {
  explicit Program(const std::string& path) : file(path, kShortLockTimeout) {}
  StateFile file;
  StoredBoard board;
  Settings& settings = board.state.settings;
  Settings& flash = board.flash;

  // One device call: action changes the board. Returns what the call would: whether the
  // session was ready and its change kept.
  bool CallOnBoard(const std::function<void(StoredBoard&)>& action) {
    StateFile::Session session(file);
    if (!session.Begin(board)) return false;
    action(board);
    return session.Keep();
  }
  bool Call(const std::function<void(Settings&)>& action = [](Settings&) {}) {
    return CallOnBoard([&](StoredBoard& b) { action(b.state.settings); });
  }
};

// The folder moved aside and a file put in its place, which no permission lets anyone write
// into, root included.
class FolderReplacedByFile {
 public:
  explicit FolderReplacedByFile(std::filesystem::path folder)
      : folder_(std::move(folder)), aside_(folder_.string() + "-aside") {
    std::filesystem::rename(folder_, aside_);
    ScratchFolder::Put(folder_, "a file");
  }
  ~FolderReplacedByFile() {
    std::filesystem::remove(folder_);
    std::filesystem::rename(aside_, folder_);
  }
  FolderReplacedByFile(const FolderReplacedByFile&) = delete;
  FolderReplacedByFile& operator=(const FolderReplacedByFile&) = delete;

 private:
  std::filesystem::path folder_;
  std::filesystem::path aside_;
};

class StateFileTest : public ::testing::Test {
 protected:
  std::string Path() const { return folder_ / "board.json"; }
  std::filesystem::path Folder() const { return std::filesystem::path(Path()).parent_path(); }

  // The file as another program left it: GPS off, its APN, flash as from the factory.
  void SaveStartingState() {
    Program other(Path());
    ASSERT_TRUE(other.Call([](Settings& s) {
      s.gps = 0;
      s.apn = "before";
    }));
  }

  ScratchFolder folder_;
};

TEST_F(StateFileTest, AChangeThatCannotBeSavedFailsTheCallAndTheOldValuesStay) {
  struct Case {
    const char* name;
    // Called inside the call, after its change: makes the save fail until what it returns goes.
    std::function<std::shared_ptr<void>()> breakSave;
    std::string change;  // the APN the call sets
    const char* reason;
  };
  const Case cases[] = {
      {"the disk is full", [] { return std::make_shared<FileSizeLimit>(512); }, "after",
       "File too large"},
      {"the folder is gone, a file in its place",
       [&] { return std::make_shared<FolderReplacedByFile>(Folder()); }, "after",
       "Not a directory"},
      {"the file would be too large", [] { return nullptr; }, std::string(kMaxStateFileBytes, 'a'),
       "it would be larger than 1048576 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveStartingState();
    const std::string saved = ScratchFolder::Get(Path());

    Program program(Path());
    ::testing::internal::CaptureStderr();
    std::shared_ptr<void> broken;
    EXPECT_FALSE(program.Call([&](Settings& s) {
      s.apn = c.change;
      s.gps = 1;
      broken = c.breakSave();
    }));
    broken.reset();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("state file " + Path()), std::string::npos) << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    // The program's own board is back where the file is, and so is every other reader's.
    EXPECT_EQ(program.settings.apn, "before");
    EXPECT_EQ(program.settings.gps, 0);
    EXPECT_EQ(ScratchFolder::Get(Path()), saved);
    Program next(Path());
    ASSERT_TRUE(next.Call());
    EXPECT_EQ(next.settings.apn, "before");
    EXPECT_EQ(next.settings.gps, 0);
    EXPECT_EQ(folder_.Entries(), 2u) << "the file and its lock, no temporary";
  }
}

TEST_F(StateFileTest, RootsFileIsNotTakenOverByAnotherUsersProgram) {
  if (!files::RunningAsRoot()) GTEST_SKIP() << "a state file of root's needs root";
  SaveStartingState();
  // Readable and writable by all, in a folder all may write in, as a careless setup leaves it.
  ASSERT_EQ(::chmod(Folder().c_str(), 0777), 0);
  ASSERT_EQ(::chmod(Path().c_str(), 0666), 0);
  const std::string saved = ScratchFolder::Get(Path());
  const auto failure = files::AsOrdinaryUser([this]() -> std::optional<std::string> {
    Program user(Path());
    if (user.Call([](Settings& s) { s.apn = "the user's"; })) return std::nullopt;
    return "refused";
  });
  EXPECT_EQ(failure, "refused");
  EXPECT_EQ(ScratchFolder::Get(Path()), saved);
  struct stat status {};
  ASSERT_EQ(::stat(Path().c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 0u) << "the state file became the user's";
}

TEST_F(StateFileTest, RootDoesNotFollowAnotherUsersLinkInAStickyFolderToItsFile) {
  if (!files::RunningAsRoot()) GTEST_SKIP() << "a link that belongs to another user needs root";
  SaveStartingState();
  ASSERT_EQ(::chmod(Path().c_str(), 0600), 0);
  const std::string saved = ScratchFolder::Get(Path());
  const files::SharedFolder shared(folder_);
  ASSERT_TRUE(shared.Plant("board.json", Path(), files::kOrdinaryUid));

  Program program(shared / "board.json");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(program.Call([](Settings& s) { s.apn = "through the link"; }));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("cannot save the change, the call fails: " + shared.Refusal("board.json")),
            std::string::npos)
      << said;
  EXPECT_EQ(ScratchFolder::Get(Path()), saved);
  EXPECT_TRUE(std::filesystem::is_symlink(shared / "board.json"));
}

TEST_F(StateFileTest, ADamagedFileFailsEveryCallAndStaysAsItIs) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* reason;
  };
  const auto withContent = [](std::string content) {
    return [content](const std::string& path) { ScratchFolder::Put(path, content); };
  };
  const Case cases[] = {
      {"not JSON", withContent("{ not json"), "not JSON: "},
      {"empty", withContent(""), "not JSON: "},
      {"a number beyond a double", withContent(R"({"settings": {"gps": 1e309}, "flash": {}})"),
       "not JSON: "},
      {"a text for a number", withContent(R"({"settings": {"gps": "on"}, "flash": {}})"),
       "settings.gps: not an integer"},
      {"a fraction", withContent(R"({"settings": {}, "flash": {"gps": 0.5}})"),
       "flash.gps: not an integer"},
      {"beyond 32 bits", withContent(R"({"settings": {"serverPort": 4294967297}, "flash": {}})"),
       "settings.serverPort: beyond 32 bits"},
      {"a true for a number", withContent(R"({"settings": {"sms": true}, "flash": {}})"),
       "settings.sms: not an integer"},
      {"too few DNS servers", withContent(R"({"settings": {"dns": ["1.1.1.1"]}, "flash": {}})"),
       "settings.dns: not a list of 2"},
      {"a byte beyond 255", withContent(R"({"settings": {"apn": [65, 256]}, "flash": {}})"),
       "settings.apn: not a text"},
      {"an unknown member", withContent(R"({"settings": {"gpss": 1}, "flash": {}})"),
       "unknown member settings.gpss"},
      {"no flash copy", withContent(R"({"settings": {}})"), "no member flash"},
      {"an unknown fact", withContent(R"({"settings": {}, "flash": {}, "facts": {"gpi5": 1}})"),
       "unknown member facts.gpi5"},
      {"an unknown reading",
       withContent(R"({"settings": {}, "flash": {}, "readings": {"voltage": 1}})"),
       "unknown member readings.voltage"},
      {"a reading beyond 32 bits",
       withContent(R"({"settings": {}, "flash": {}, "readings": {"batteryVoltage": -2147483649}})"),
       "readings.batteryVoltage: beyond 32 bits"},
      {"readings as a list", withContent(R"({"settings": {}, "flash": {}, "readings": [3650]})"),
       "readings: not an object"},
      {"a failure counted down to nothing",
       withContent(R"({"settings": {}, "flash": {}, "failures": {"GetGPSStatus": {"left": 0}}})"),
       "failures.GetGPSStatus.left: below 1"},
      {"a failure of no function's name",
       withContent(R"({"settings": {}, "flash": {}, "failures": {"Get GPS": {}}})"),
       "failures.Get GPS: not a function's name"},
      {"a failure with an unknown member",
       withContent(R"({"settings": {}, "flash": {}, "failures": {"GetGPSStatus": {"times": 1}}})"),
       "unknown member failures.GetGPSStatus.times"},
      {"a failure's result as text",
       withContent(
           R"({"settings": {}, "flash": {}, "failures": {"GetGPSStatus": {"result": "0"}}})"),
       "failures.GetGPSStatus.result: not an integer"},
      {"an array", withContent("[]"), "the file: not an object"},
      {"too large", withContent(std::string(kMaxStateFileBytes + 1, ' ')),
       "is larger than 1048576 bytes"},
      {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); },
       "is a directory"},
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
       "is a FIFO, not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(Path());
    c.make(Path());
    struct stat before {};
    ASSERT_EQ(::lstat(Path().c_str(), &before), 0);
    const std::string content = S_ISREG(before.st_mode) ? ScratchFolder::Get(Path()) : "";

    Program program(Path());
    program.settings.apn = "its own";  // what the program had: never replaced by defaults
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(program.Call([](Settings& s) { s.gps = 0; }));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("state file " + Path() + ": refused"), std::string::npos) << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    EXPECT_FALSE(program.Call([](Settings& s) { s.gps = 0; })) << "and the next call too";
    EXPECT_EQ(program.settings.apn, "its own");
    EXPECT_EQ(program.settings.gps, 1);

    struct stat after {};
    ASSERT_EQ(::lstat(Path().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    if (S_ISREG(after.st_mode)) {
      EXPECT_EQ(ScratchFolder::Get(Path()), content);
    }
  }

  // Mended, the board takes the file again.
  std::filesystem::remove_all(Path());
  ScratchFolder::Put(Path(), R"({"settings": {"apn": "mended"}, "flash": {}})");
  Program program(Path());
  EXPECT_TRUE(program.Call());
  EXPECT_EQ(program.settings.apn, "mended");
}

TEST_F(StateFileTest, FilesOfAnOlderBoardAndTextsThatAreNotUtf8Load) {
  struct Case {
    const char* name;
    std::function<void(Settings&)> change;
  };
  const Case cases[] = {
      {"Latin-1 SMS text", [](Settings& s) { s.smsMessage = "caf\xe9 \xff"; }},
      {"a phone number cut inside a character",
       [](Settings& s) { s.phoneNumbers[3] = "+49\xe2\x82"; }},
      {"a machine name of control bytes",
       [](Settings& s) { s.machineName = std::string("\0\x1b", 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program writer(Path());
    ASSERT_TRUE(writer.Call(c.change));
    Program reader(Path());
    ASSERT_TRUE(reader.Call());
    EXPECT_EQ(reader.settings, writer.settings);
  }

  ScratchFolder::Put(Path(), R"({"settings": {"gps": 0}, "flash": {"apn": "older"}})");
  Program reader(Path());
  ASSERT_TRUE(reader.Call());
  Settings expected;
  expected.gps = 0;
  EXPECT_EQ(reader.settings, expected);
  expected = Settings{};
  expected.apn = "older";
  EXPECT_EQ(reader.flash, expected);
}

TEST_F(StateFileTest, FactsReadingsAndFailuresReachTheNextProgramAndSoDoesACountedFailure) {
  Program writer(Path());
  ASSERT_TRUE(writer.CallOnBoard([](StoredBoard& b) {
    b.state.facts.imei = "490154203237518";
    b.state.facts.ignition = 0;
    b.readings[static_cast<std::size_t>(Live::kBatteryVoltage)] = 3650;
    b.failures["GetSupplyVoltage"] = {0, 2};
    b.failures["Get3GAPN"] = {-3, std::nullopt};
  }));
  Program reader(Path());
  ASSERT_TRUE(reader.Call());
  EXPECT_EQ(reader.board, writer.board);

  // One program counts a failure off; the other sees one left, then none.
  ASSERT_TRUE(reader.CallOnBoard(
      [](StoredBoard& b) { EXPECT_EQ(TakeFailure(b.failures, "GetSupplyVoltage"), 0); }));
  ASSERT_TRUE(writer.CallOnBoard([](StoredBoard& b) {
    EXPECT_EQ(b.failures.at("GetSupplyVoltage").left, 1);
    EXPECT_EQ(TakeFailure(b.failures, "GetSupplyVoltage"), 0);
    EXPECT_EQ(TakeFailure(b.failures, "Get3GAPN"), -3);
  }));
  ASSERT_TRUE(reader.Call());
  EXPECT_FALSE(reader.board.failures.contains("GetSupplyVoltage"));
  EXPECT_EQ(reader.board.failures.at("Get3GAPN"), (CallFailure{-3, std::nullopt}))
      << "until cleared";

  // Undone readings and cleared failures leave the file too.
  ASSERT_TRUE(reader.CallOnBoard([](StoredBoard& b) {
    b.readings = {};
    b.failures.clear();
  }));
  ASSERT_TRUE(writer.Call());
  EXPECT_EQ(writer.board.readings, PinnedReadings{});
  EXPECT_TRUE(writer.board.failures.empty());
}

TEST_F(StateFileTest, NeverWritesThroughALinkAtAPredictableName) {
  ScratchFolder::Put(folder_ / "victim", "precious");
  std::filesystem::create_symlink(folder_ / "victim", Path() + ".tmp");
  Program program(Path());
  ASSERT_TRUE(program.Call([](Settings& s) { s.apn = "changed"; }));
  ASSERT_TRUE(program.Call([](Settings& s) { s.apn = "again"; }));
  EXPECT_EQ(ScratchFolder::Get(folder_ / "victim"), "precious");
  EXPECT_TRUE(std::filesystem::is_symlink(Path() + ".tmp"));
  EXPECT_EQ(folder_.Entries(), 4u) << "victim, link, file, lock: no temporary left";
  Program reader(Path());
  ASSERT_TRUE(reader.Call());
  EXPECT_EQ(reader.settings.apn, "again");
}

TEST_F(StateFileTest, AReadingTakesTheFileAsItIsWhileAnotherProgramHoldsTheLock) {
  SaveStartingState();
  const files::FileLock held = files::FileLock::Acquire(Path() + ".lock", 0ms);
  ASSERT_TRUE(held.Held()) << held.Reason();
  Program reader(Path());
  EXPECT_EQ(reader.file.Read(reader.board), std::nullopt);
  EXPECT_EQ(reader.settings.apn, "before");
  EXPECT_EQ(reader.settings.gps, 0);

  // Damaged, it is refused as a change refuses it, naming the file.
  ScratchFolder::Put(Path(), "garbage");
  ::testing::internal::CaptureStderr();
  const auto refusal = reader.file.Read(reader.board);
  ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->rfind("the state file " + Path() + " is refused: not JSON: ", 0), 0u)
      << *refusal;
  EXPECT_EQ(reader.settings.apn, "before") << "what the board had stays";
}

TEST_F(StateFileTest, ALockNotGrantedInTimeFailsTheCallNamingTheLock) {
  const std::string lockPath = Path() + ".lock";
  struct Case {
    const char* name;
    std::function<files::FileLock()> occupy;
    std::string reason;
  };
  const Case cases[] = {
      {"held by another program", [&] { return files::FileLock::Acquire(lockPath, 0ms); },
       "the lock " + lockPath + " is held by board_state_file_tests, process " +
           std::to_string(::getpid()) + " (waited 0.1 s)"},
      {"a link planted in its place",
       [&] {
         std::filesystem::create_symlink(folder_ / "victim", lockPath);
         return files::FileLock();
       },
       "cannot open the lock " + lockPath + ": it is a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveStartingState();
    std::filesystem::remove(lockPath);
    const files::FileLock occupied = c.occupy();
    Program program(Path());
    ::testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(program.Call([](Settings& s) { s.gps = 1; }));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    EXPECT_EQ(program.settings.gps, 1) << "nothing read either";
    EXPECT_FALSE(std::filesystem::exists(folder_ / "victim"));
    std::filesystem::remove(lockPath);
    Program next(Path());
    ASSERT_TRUE(next.Call());
    EXPECT_EQ(next.settings.gps, 0);
  }
}

}  // namespace
}  // namespace kmr4150::board
