// kmr4150-settings dump: where it writes its profile, and that the profile always applies to
// the board it came from.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <functional>

#include "OrdinaryUser.h"
#include "SettingsAppTest.h"

namespace kmr4150::settings {
namespace {

using DumpTest = test::SettingsAppTest;

// Reads the bytes as they are, blanks and line ends included. A file that cannot be opened gives
// an empty text, so a comparison with a text that is not empty fails.
std::string Content(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(DumpTest, WritesThroughWhatIsNoRegularFileAndReplacesAFileOrTheFileALinkNames) {
  // The board does not change during this test, so this dump to standard output is what each later
  // destination is compared with.
  const std::string profile = Command({"dump"}).out;
  // With an empty profile the comparisons below would hold even if nothing were written.
  ASSERT_FALSE(profile.empty());

  // A FIFO whose reader gets the whole profile.
  const auto fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The reader is opened before the dump starts, because a FIFO without one is refused. O_NONBLOCK
  // lets this open return although no writer is there yet.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  Run run = Command({"dump", "-o", fifo.string()});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  std::string read;
  std::array<char, 4096> buffer{};
  // Nothing is read until the command has returned, so the profile has to fit into the pipe's
  // buffer. The loop ends at 0, once the writer has closed its end, and also at -1, so a writer
  // left open cannot hang the test.
  for (ssize_t got; (got = ::read(reader, buffer.data(), buffer.size())) > 0;) {
    read.append(buffer.data(), static_cast<std::size_t>(got));
  }
  ::close(reader);
  EXPECT_EQ(read, profile);

  // The devices through links of the test's own, so that a program that replaced what it was
  // given would replace the link, never /dev/null or /dev/stdout themselves.
  std::filesystem::create_symlink("/dev/null", dir_ / "null");
  run = Command({"dump", "-o", (dir_ / "null").string()});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "null")) << "the device's link was replaced";

  // Standard output, whatever it is, gets the profile as a dump without -o would.
  std::filesystem::create_symlink("/dev/stdout", dir_ / "stdout");
  run = Command({"dump", "-o", (dir_ / "stdout").string()});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_EQ(run.out, profile);
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "stdout")) << "the device's link was replaced";

  // A link: the file it names is replaced, the link stays.
  std::filesystem::create_directory(dir_ / "profiles");
  WriteFile("profiles/vehicle.json", "old");
  // The link's target is relative to the link's own folder, not to the working directory, so the
  // program has to resolve it from there to find the file.
  std::filesystem::create_symlink("profiles/vehicle.json", dir_ / "link.json");
  run = Command({"dump", "-o", (dir_ / "link.json").string()});
  EXPECT_EQ(run.status, kExitDone) << run.err;
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "link.json"));
  EXPECT_EQ(Content(dir_ / "profiles/vehicle.json"), profile);
  // The folder must hold vehicle.json and nothing else.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "profiles"), {}), 1)
      << "a temporary stayed behind";
}

TEST_F(DumpTest, OutputThatCannotBeWrittenIsRefusedNamingItWithTheReason) {
  // Nothing opens this FIFO for reading, so a dump that waited for a reader would hang here.
  ASSERT_EQ(::mkfifo((dir_ / "unread").c_str(), 0600), 0);
  std::filesystem::create_directory(dir_ / "folder");
  std::filesystem::create_symlink("nowhere.json", dir_ / "dangling.json");
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {(dir_ / "missing" / "x.json").string(), "cannot create a file in the folder " +
                                                   (dir_ / "missing").string() +
                                                   ": No such file or directory"},
      {(dir_ / "unread").string(), "no program reads the FIFO"},
      {(dir_ / "folder").string(), "is a directory"},
      {(dir_ / "dangling.json").string(), "is a symbolic link to a file that does not exist"},
  };
  for (const auto& c : cases) {
    const Run run = Command({"dump", "-o", c.path});
    EXPECT_EQ(run.status, kExitBadProfile) << c.path;
    // The whole of the error output is compared, so a second message would fail as well.
    EXPECT_EQ(run.err, "kmr4150-settings: cannot write " + c.path + ": " + c.reason + "\n");
  }
  // A refusal leaves no trace: the missing folder is not made, the directory is not replaced, and
  // the dangling link's target is not created.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "folder"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "nowhere.json"));
}

TEST_F(DumpTest, AProfileItsUserMayNotWriteIsLeftAsItIs) {
  // With the folder open to everyone, a new file could be renamed over the old one despite its
  // mode. Only the file's own permission stands in the way, and the dump has to respect it.
  ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);  // a folder the user may write in
  const std::string path = WriteFile("p.json", "kept");
  // Root may write whatever the mode says, so the dump below runs as an ordinary user, who is made
  // the file's owner here.
  if (files::RunningAsRoot()) {
    ASSERT_EQ(::chown(path.c_str(), files::kOrdinaryUid, files::kOrdinaryGid), 0);
  }
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  // The callback gives nullopt for success, and a dump that succeeds is the wrong result here: the
  // comparison below then fails. Otherwise it gives the exit status and the message in one text,
  // hence the "2 " in front.
  const auto failure = files::AsOrdinaryUser([&]() -> std::optional<std::string> {
    const Run run = Command({"dump", "-o", path});
    if (run.status == kExitDone) return std::nullopt;
    return std::to_string(run.status) + " " + run.err;
  });
  EXPECT_EQ(failure, "2 kmr4150-settings: cannot write " + path +
                         ": Permission denied: this user may not write the file\n");
  EXPECT_EQ(Content(path), "kept");
}

TEST_F(DumpTest, DumpOfABoardHoldingWhatAProfileCannotSetAppliesToItWritingNothing) {
  using sim::SetOutputs;
  using sim::SetText;
  // Each hold makes the simulated board's getter report a value and gives false if the simulator
  // did not take it. A row is settable when a profile can hold its value after all.
  const struct {
    std::string key;
    std::function<bool()> hold;
    bool settable = false;
  } cases[] = {
      {"alarm_hour",
       [] {
         // Hour 25 is out of range, but the minute from the same getter is valid and has to stay
         // in the profile.
         return SetOutputs("GetAlarmTimer", {25, 0, 0});
       }},
      {"server_ip", [] { return SetText("Get3GServerIP", "300.1.2.3"); }},
      {"dns2", [] { return SetText("Get3GDNS", 1, "10.01.2.3"); }},
      {"tracker_activation_time", [] { return SetOutputs("GetTrackerDelayTime", {45}); }},
      {"wwan1_wakeup",
       [] {
         return SetOutputs("GetWWANStatus", {1, 2, 1});
       }},
      {"watchdog_timeout_s",
       [] {
         // The timeout of 2 is one below the lowest that a profile may set, 3.
         return SetOutputs("GetWatchdogConfig", {0, 2});
       }},
      {"apn", [] { return SetText("Get3GAPN", std::string(64, 'a')); }},
      {"machine_name", [] { return SetText("GetMachineName", "caf\xE9"); }},
      // ASCII coding with a text beyond ASCII: only the text cannot be set.
      {"sms_text", [] { return SetText("GetSMSContent_ASCII", "Gr\u00FC\u00DFe"); }},
      {"sms_coding", [] { return SetOutputs("GetSMSCodingType", {5}); }},
      {"machine_name", [] { return SetText("GetMachineName", "\x1B[2J"); }, true},
  };
  // Dumps the board, then applies and compares that same profile. An ASSERT in here leaves the
  // lambda only, so the remaining cases still run.
  const auto check = [&](const std::string& what, const std::vector<std::string>& leftOut,
                         const std::vector<std::string>& kept) {
    const std::string path = (dir_ / "vehicle.json").string();
    const Run dump = Command({"dump", "-o", path});
    ASSERT_EQ(dump.status, kExitDone) << what << "\n" << dump.err;
    const Json settings = Json::parse(Content(path)).at("settings");
    for (const std::string& key : leftOut) {
      EXPECT_FALSE(settings.contains(key)) << what;
      // The blank after the key keeps a longer key from matching: "wwan1 " is not found in a
      // warning about wwan1_wakeup.
      EXPECT_NE(dump.err.find("warning: the board holds " + key + " "), std::string::npos)
          << what << "\n"
          << dump.err;
    }
    for (const std::string& key : kept) EXPECT_TRUE(settings.contains(key)) << what;
    // One line for each key left out, so a warning about any other setting, or a second one about
    // the same key, fails.
    EXPECT_EQ(static_cast<std::size_t>(std::ranges::count(dump.err, '\n')), leftOut.size())
        << what << "\n"
        << dump.err;

    // Emptied after the dump, so that SetterCalls shows what apply alone did.
    sim::ClearJournal();
    const Run apply = Command({"apply", path});
    EXPECT_EQ(apply.status, kExitDone) << what << "\n" << apply.err;
    EXPECT_EQ(apply.out, "No change: the board already matches the profile.\n") << what;
    EXPECT_TRUE(SetterCalls().empty()) << what;
    EXPECT_EQ(Command({"diff", path}).out, "The board matches the profile.\n") << what;
  };
  std::vector<std::string> allLeftOut;
  for (const auto& c : cases) {
    // A fresh board for each row, so that the values held for one do not add up with the next. It
    // has to be connected again after the reset.
    sim::Reset();
    ASSERT_EQ(Connect(), 1);
    ASSERT_TRUE(c.hold()) << c.key;
    if (c.settable) {
      // An escape sequence in the machine name is a value that a profile can carry: it must be
      // kept, without a warning.
      check(c.key, {}, {c.key});
    } else {
      check(c.key, {c.key}, {});
    }
    if (!c.settable && c.key != "sms_coding") allLeftOut.push_back(c.key);
  }
  // All at once, but for the SMS coding, with which the text would be read in no coding.
  sim::Reset();
  ASSERT_EQ(Connect(), 1);
  for (const auto& c : cases) {
    // The settable row is passed over because it would overwrite the machine name that cannot be
    // set. Nine rows remain, so nine warnings are due.
    if (!c.settable && c.key != "sms_coding") {
      ASSERT_TRUE(c.hold()) << c.key;
    }
  }
  // A member that cannot be set does not take its neighbours along: alarm_minute stays without
  // alarm_hour, and sms_coding without sms_text.
  check("all at once", allLeftOut, {"sms_coding", "alarm_minute", "wwan1", "wwan2"});
}

}  // namespace
}  // namespace kmr4150::settings
