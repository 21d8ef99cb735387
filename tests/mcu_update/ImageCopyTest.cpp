// The copy of the image an MCU verifiably runs, kept in the state folder for a rollback
// whichever road flashed it: with its signature, only the newest per MCU, and never in the way
// of the update itself.

#include <algorithm>
#include <filesystem>

#include "VehicleUpdaterFixture.h"
#include "files/FileReplace.h"
#include "mcu_update_cli/ExitStatus.h"

namespace kmr4150::mcu::test {
namespace {

class ImageCopyTest : public VehicleUpdaterTest {
 protected:
  const TestImage a_{kImageSize, 11};
  const TestImage b_{kImageSize, 12};
  const MinisignTestKey key_;

  // Places the image, signed by the trusted key, and returns its path.
  std::string Signed(const TestImage& image, const std::string& name) {
    const std::string path = PutImage(image.Bytes(), name);
    files::ScratchFolder::Put(path + ".minisig", key_.Sign(image.Bytes()).File());
    return path;
  }
  // The SHA-256 the updater reports of the image.
  std::string Sha256Of(const std::string& path) {
    return Run({"--json", "--info", path}).Json()["image"]["sha256"];
  }
  std::string CopyOf(const std::string& path) {
    return State().ImageCopyPath(kSerial, Sha256Of(path));
  }
  std::vector<std::string> Copies() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(state_)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("mcu-firmware-image.")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(ImageCopyTest, AVerifiedUpdateKeepsItsImageAndSignatureAndDropsTheCopyBefore) {
  Trust(key_);
  const std::string a = Signed(a_, "a.bin");
  const std::string b = Signed(b_, "b.bin");
  ASSERT_EQ(Run({a}).exitCode, 0);
  const std::string copyOfA = CopyOf(a);
  EXPECT_EQ(files::ScratchFolder::Get(copyOfA), files::ScratchFolder::Get(a));
  EXPECT_EQ(files::ScratchFolder::Get(copyOfA + ".minisig"),
            files::ScratchFolder::Get(a + ".minisig"));

  // A refused image changes nothing of it.
  const std::string unsigned_ = PutImage(b_.Bytes(), "unsigned.bin");
  EXPECT_EQ(Run({unsigned_}).exitCode, updater::kExitUnsigned);
  EXPECT_EQ(Copies().size(), 2u);

  ASSERT_EQ(Run({b}).exitCode, 0);
  const std::string copyOfB = CopyOf(b);
  const std::string name = std::filesystem::path(copyOfB).filename();
  EXPECT_EQ(Copies(), (std::vector<std::string>{name, name + ".minisig"}));
  // The copy passes every check of the updater, as a rollback flashes it.
  const UpdaterRun again = Run({"--allow-older", copyOfB});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_TRUE(FlashHolds(b_.Bytes()));
}

// A read-back that matched proves as much as an update, from an image of no signature here.
TEST_F(ImageCopyTest, AReadBackThatMatchesKeepsTheImageWithoutASignature) {
  const std::string a = PutImage(a_.Bytes(), "a.bin");
  ASSERT_EQ(Run({a}).exitCode, 0);
  std::filesystem::remove(CopyOf(a));
  const UpdaterRun verify = Run({"--verify", a});
  ASSERT_EQ(verify.exitCode, 0) << verify.err;
  EXPECT_EQ(files::ScratchFolder::Get(CopyOf(a)), files::ScratchFolder::Get(a));
  EXPECT_FALSE(std::filesystem::exists(CopyOf(a) + ".minisig"));
}

// The update is recorded and stands; only a rollback to it would miss the copy, which is said.
TEST_F(ImageCopyTest, ACopyThatCannotBeWrittenIsAWarningAndLeavesNoHalfCopy) {
  Trust(key_);
  const std::string a = Signed(a_, "a.bin");
  const std::string b = Signed(b_, "b.bin");
  ASSERT_EQ(Run({a}).exitCode, 0);
  stateWrite_ = [](const std::string& path,
                   std::string_view content) -> std::optional<std::string> {
    if (path.ends_with(".minisig")) return "No space left on device";
    return files::WriteFile(path, content);
  };
  const UpdaterRun run = Run({b});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("warning: no copy of the image is kept for a rollback: cannot write " +
                         CopyOf(b) + ".minisig: No space left on device"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(Copies(), std::vector<std::string>{});
  ASSERT_TRUE(McuRecord().record.lastUpdate);
  EXPECT_EQ(McuRecord().record.lastUpdate->sha256, Sha256Of(b));
}

}  // namespace
}  // namespace kmr4150::mcu::test
