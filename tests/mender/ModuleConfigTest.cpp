// The modules' options file: only the updater's known options with their values pass, so that
// no line can add an option or change the command that runs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "mender/ModuleConfig.h"

namespace kmr4150::mender {
namespace {

using Options = std::vector<std::string>;

TEST(ModuleConfigTest, TakesTheKnownOptionsInOrder) {
  const auto read = ParseModuleConfig(
      "# the vehicle's MCU\n"
      "--device /dev/ttyS4\n"
      "\n"
      "  --state-dir\t/var/lib/kmr4150/a b  \n"
      "--key-dir /etc/kmr4150/firmware-keys\n"
      "--public-key /etc/kmr4150/one.pub\n"
      "--public-key /etc/kmr4150/two.pub\n"
      "--retries 3\n"
      "--flash-size 524288");
  ASSERT_TRUE(read.config) << read.error;
  EXPECT_EQ(
      read.config->updaterOptions,
      (Options{"--device", "/dev/ttyS4", "--state-dir", "/var/lib/kmr4150/a b", "--key-dir",
               "/etc/kmr4150/firmware-keys", "--public-key", "/etc/kmr4150/one.pub", "--public-key",
               "/etc/kmr4150/two.pub", "--retries", "3", "--flash-size", "524288"}));
  EXPECT_EQ(read.config->stateDir, "/var/lib/kmr4150/a b");
}

TEST(ModuleConfigTest, AnEmptyFileGivesNoOptions) {
  const auto read = ParseModuleConfig("\n# nothing\n");
  ASSERT_TRUE(read.config);
  EXPECT_TRUE(read.config->updaterOptions.empty());
  EXPECT_FALSE(read.config->stateDir);
}

TEST(ModuleConfigTest, RefusesWhatIsNoKnownOptionWithItsValue) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"--device /dev/ttyS4\n--signature /tmp/x.minisig", "line 2: --signature is not an option"},
      {"--info", "line 1: --info is not an option"},
      {"--json /x", "line 1: --json is not an option"},
      {"--device=/dev/ttyS4", "line 1: --device=/dev/ttyS4 is not an option"},
      {"/usr/bin/sh -c reboot", "line 1: /usr/bin/sh is not an option"},
      {"--device", "line 1: --device has no value"},
      {"--device --info", "line 1: --device's value starts with '-'"},
      {"--key-dir -/x", "line 1: --key-dir's value starts with '-'"},
      {"--device ttyS4", "line 1: --device's value is not an absolute path"},
      {"--retries 101", "line 1: --retries's value is not a whole number from 0 to 100"},
      {"--retries 3 --quiet", "line 1: --retries's value is not a whole number"},
      {"--retries -1", "line 1: --retries's value starts with '-'"},
      {"--flash-size 0x80000", "line 1: --flash-size's value is not a whole number"},
      {"--device /dev/ttyS4\n--device /dev/ttyS5", "line 2: --device is given twice"},
      {"--device /dev/ttyS4\r", "line 1: holds a control character"},
      {"--device /dev/tty\x1bS4", "line 1: holds a control character"},
      {"--device /dev/tty\tS4", "line 1: --device's value holds a tab"},
  };
  for (const auto& c : cases) {
    const auto read = ParseModuleConfig(c.text);
    EXPECT_FALSE(read.config) << c.text;
    EXPECT_EQ(read.error.rfind(c.error, 0), 0u) << c.text << ": " << read.error;
  }
}

TEST(ModuleConfigTest, RefusesAControlCharacterInsideTheText) {
  const std::string text("--device /dev/tty\0S4\n", 21);
  const auto read = ParseModuleConfig(text);
  EXPECT_FALSE(read.config);
  EXPECT_EQ(read.error, "line 1: holds a control character");
}

class ModuleConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = ::testing::TempDir() + "module-config-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::system(("rm -rf '" + folder_ + "' && mkdir -p '" + folder_ + "'").c_str());
  }
  void TearDown() override { unsetenv(kConfigVariable); }
  std::string folder_;
};

TEST_F(ModuleConfigFileTest, ReadsTheFileTheVariableNames) {
  const std::string path = folder_ + "/mender-mcu.conf";
  std::ofstream(path) << "--device /dev/pts/9\n";
  setenv(kConfigVariable, path.c_str(), 1);
  const auto read = LoadModuleConfig();
  ASSERT_TRUE(read.config) << read.error;
  EXPECT_EQ(read.config->updaterOptions, (Options{"--device", "/dev/pts/9"}));
}

TEST_F(ModuleConfigFileTest, ANamedFileThatIsMissingOrRefusedIsAnError) {
  const std::string missing = folder_ + "/missing.conf";
  setenv(kConfigVariable, missing.c_str(), 1);
  auto read = LoadModuleConfig();
  EXPECT_FALSE(read.config);
  EXPECT_EQ(read.error, "cannot read " + missing + ": No such file");

  setenv(kConfigVariable, folder_.c_str(), 1);
  read = LoadModuleConfig();
  EXPECT_FALSE(read.config);
  EXPECT_EQ(read.error.rfind("cannot read " + folder_ + ": ", 0), 0u) << read.error;

  const std::string bad = folder_ + "/bad.conf";
  std::ofstream(bad) << "--device /dev/ttyS4\n--quiet\n";
  setenv(kConfigVariable, bad.c_str(), 1);
  read = LoadModuleConfig();
  EXPECT_FALSE(read.config);
  EXPECT_EQ(read.error, bad + ", line 2: --quiet is not an option the modules pass on");
}

}  // namespace
}  // namespace kmr4150::mender
