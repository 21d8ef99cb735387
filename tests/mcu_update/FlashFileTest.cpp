// The simulated MCU's flash file: what it takes at start, what it refuses, and that it never
// waits on or replaces what is not a regular file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "mcu_sim/FlashFile.h"

namespace kmr4150::mcusim {
namespace {

using files::ScratchFolder;

constexpr std::size_t kFlashSize = 0x10000;

struct Refused {
  const char* name;
  std::string path;
  std::string refusal;
};

class FlashFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScratchFolder::Put(folder_ / "too-large.bin", std::string(kFlashSize + 1, 'x'));
    ScratchFolder::Put(folder_ / "a-file", "");
    ASSERT_EQ(::mkfifo((folder_ / "fifo").c_str(), 0600), 0);  // no writer: never waited for
    std::filesystem::create_symlink(folder_ / "nothing", folder_ / "dangling");
    std::filesystem::create_directory(folder_ / "folder");
    // A copy of /dev/null: the real one must stay what it is even if a test goes wrong.
    if (::mknod((folder_ / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
      GTEST_SKIP() << "cannot make a device node here";
    }
  }

  // Every kind of path the flash file refuses, and why.
  std::vector<Refused> RefusedPaths() const {
    return {
        {"a device like /dev/null", folder_ / "null", "is a device, not a regular file"},
        {"/dev/zero", "/dev/zero", "is a device, not a regular file"},
        {"a FIFO", folder_ / "fifo", "is a FIFO, not a regular file"},
        {"a folder", folder_ / "folder", "is a directory"},
        {"larger than the flash", folder_ / "too-large.bin", "is larger than 65536 bytes"},
        {"in a folder that does not exist", folder_ / "missing/flash.bin",
         "cannot be written: cannot create a file in the folder " + folder_ / "missing" +
             ": No such file or directory"},
        {"under a file", folder_ / "a-file/flash.bin", "Not a directory"},
        {"a link to nothing", folder_ / "dangling",
         "is a symbolic link to a file that does not exist"},
    };
  }

  // The kind of what is at path (a FIFO, a device...), to see that it stays what it was.
  static mode_t KindOf(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? (status.st_mode & S_IFMT) : 0;
  }

  ScratchFolder folder_;
};

TEST_F(FlashFileTest, TakesARegularFileOrANewOne) {
  const std::string saved(100, '\x5a');
  ScratchFolder::Put(folder_ / "flash.bin", saved);
  FlashFileStart start = OpenFlashFile(folder_ / "flash.bin", kFlashSize);
  EXPECT_EQ(start.refusal, "");
  EXPECT_EQ(std::string(start.contents.begin(), start.contents.end()), saved);

  start = OpenFlashFile(folder_ / "new.bin", kFlashSize);
  EXPECT_EQ(start.refusal, "");
  EXPECT_TRUE(start.contents.empty());
  EXPECT_FALSE(std::filesystem::exists(folder_ / "new.bin")) << "made only when written";

  const std::vector<std::uint8_t> flash(kFlashSize, 0xa5);
  const McuFlashState left{McuMode::kUpdate, false};
  EXPECT_EQ(WriteFlashFile(folder_ / "new.bin", flash, left), std::nullopt);
  start = OpenFlashFile(folder_ / "new.bin", kFlashSize);
  EXPECT_EQ(start.refusal, "");
  EXPECT_EQ(start.contents, flash);
  EXPECT_EQ(start.state, left);
}

// A raw image (a file from before the state was kept, or one copied in by hand) is still a
// flash, and the MCU comes up on it as a real one would.
TEST_F(FlashFileTest, ARawImageIsAFlashWithoutAState) {
  std::vector<std::uint8_t> image(kFlashSize, 0xFF);
  ScratchFolder::Put(folder_ / "blank.bin", std::string(image.begin(), image.end()));
  image[0xFFE0] = 'V';
  ScratchFolder::Put(folder_ / "image.bin", std::string(image.begin(), image.end()));
  ScratchFolder::Put(folder_ / "short.bin", std::string(0x8000, '\x11'));  // the boot loader alone
  struct Case {
    const char* file;
    McuFlashState start;
  };
  for (const Case& c :
       {Case{"blank.bin", {McuMode::kUpdate, false}}, Case{"short.bin", {McuMode::kUpdate, false}},
        Case{"image.bin", {McuMode::kApplication, true}}}) {
    const FlashFileStart start = OpenFlashFile(folder_ / c.file, kFlashSize);
    EXPECT_EQ(start.refusal, "") << c.file;
    EXPECT_EQ(start.state, std::nullopt) << c.file;
    EXPECT_EQ(StartStateOf(start.contents, start.state), c.start) << c.file;
  }
  // A saved state wins over what the flash holds.
  const McuFlashState saved{McuMode::kUpdate, true};
  EXPECT_EQ(StartStateOf(image, saved), saved);
  // The flash with a state's trailer may not grow past the flash either.
  const std::vector<std::uint8_t> tooLarge(kFlashSize + 1, 0xFF);
  ASSERT_EQ(WriteFlashFile(folder_ / "large.bin", tooLarge, saved), std::nullopt);
  EXPECT_EQ(OpenFlashFile(folder_ / "large.bin", kFlashSize).refusal, "is larger than 65536 bytes");
}

TEST_F(FlashFileTest, RefusesAtStartWhatCannotBeTheFlashFile) {
  for (const Refused& c : RefusedPaths()) {
    const mode_t kind = KindOf(c.path);
    const FlashFileStart start = OpenFlashFile(c.path, kFlashSize);
    EXPECT_NE(start.refusal.find(c.refusal), std::string::npos) << c.name << ": " << start.refusal;
    EXPECT_TRUE(start.contents.empty()) << c.name;
    EXPECT_EQ(KindOf(c.path), kind) << c.name;
  }
}

TEST_F(FlashFileTest, TheSimulatorRefusesThemWithStatus2AndLeavesThemAsTheyAre) {
  for (const Refused& c : RefusedPaths()) {
    const mode_t kind = KindOf(c.path);
    // Stopped after 20 s if it waits on the path, or serves with it.
    const std::string command = "timeout -s KILL 20 " KMR4150_MCU_SIM_PATH " --flash-size " +
                                std::to_string(kFlashSize) + " '" + c.path + "' 2>&1 </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    const int status = pclose(pipe);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << c.name << ": " << output;
    EXPECT_EQ(output.rfind("kmr4150-mcu-sim: " + c.path + " cannot be the flash file: ", 0), 0u)
        << c.name << ": " << output;
    EXPECT_NE(output.find(c.refusal), std::string::npos) << c.name << ": " << output;
    EXPECT_EQ(KindOf(c.path), kind) << c.name;
  }
}

}  // namespace
}  // namespace kmr4150::mcusim
