// What a signed release's trusted comment holds the MCU to: its security version
// (kmr4150-security=N), never lowered without --allow-older; and an image too short to update
// anything refused as such, signed or not.

#include "VehicleUpdaterFixture.h"
#include "mcu_update_cli/ExitStatus.h"
#include "mcu_update_cli/SecurityVersion.h"

namespace kmr4150::mcu::test {
namespace {

TEST(SecurityVersionTest, IsTheWholeNumberOfItsWordAndZeroWithoutOne) {
  const struct {
    const char* comment;
    std::variant<std::uint64_t, std::string> version;
  } cases[] = {
      {"release 2.1 kmr4150-security=3", std::uint64_t{3}},
      {"kmr4150-security=12\tfile:fw.bin", std::uint64_t{12}},
      {"release 2.1", std::uint64_t{0}},
      {"", std::uint64_t{0}},
      {"kmr4150-security=007", std::uint64_t{7}},
      {"kmr4150-security=4 again kmr4150-security=4", std::uint64_t{4}},
      // Only a whole word counts.
      {"xkmr4150-security=9", std::uint64_t{0}},
      {"kmr4150-security=", std::string("its kmr4150-security= names no whole number")},
      {"kmr4150-security=-1", std::string("its kmr4150-security=-1 names no whole number")},
      {"kmr4150-security=3a", std::string("its kmr4150-security=3a names no whole number")},
      {"kmr4150-security=1234567890123456789",
       std::string("its kmr4150-security=1234567890123456789 names no whole number")},
      {"kmr4150-security=3 kmr4150-security=2",
       std::string("it names two security versions, 3 and 2")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(updater::SecurityVersionOf(c.comment), c.version) << c.comment;
  }
}

class SignedReleaseTest : public VehicleUpdaterTest {
 protected:
  // A signed image of `seed` whose trusted comment is `comment`.
  std::string SignedImage(std::uint8_t seed, const std::string& comment,
                          std::size_t size = kImageSize) {
    const TestImage image(size, seed);
    const std::string path = PutImage(image.Bytes(), "fw" + std::to_string(seed) + ".bin");
    files::ScratchFolder::Put(
        path + ".minisig",
        key_.Sign(image.Bytes(), MinisignTestKey::Form::kPrehashed, comment).File());
    images_[path] = image.Bytes();
    return path;
  }

  std::map<std::string, std::vector<std::uint8_t>> images_;
  const MinisignTestKey key_;
};

TEST_F(SignedReleaseTest, AnOlderSecurityVersionIsRefusedUnlessAllowed) {
  Trust(key_);
  const std::string newer = SignedImage(4, "release 2.1 kmr4150-security=3");
  const std::string older = SignedImage(5, "release 1.0 kmr4150-security=2");
  ASSERT_EQ(Run({newer}).exitCode, 0);
  EXPECT_EQ(McuRecord().record.securityVersion, 3u);

  const auto switches = mcu_.RequestsSeen(mcusim::McuCommand::kEnterUpdateMode);
  const UpdaterRun refused = Run({"--json", older});
  EXPECT_EQ(refused.exitCode, updater::kExitOlderSecurityVersion) << refused.err;
  EXPECT_NE(refused.err.find(older + " carries security version 2, lower than 3, the highest the "
                                     "MCU SIM-000001 was given; --allow-older flashes it all the "
                                     "same; the MCU was not touched"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(refused.Json()["result"]["name"], "older_security_version");
  EXPECT_EQ(refused.Json()["mcu_state"]["state"], "untouched");
  EXPECT_EQ(mcu_.RequestsSeen(mcusim::McuCommand::kEnterUpdateMode), switches);
  EXPECT_TRUE(FlashHolds(images_[newer]));
  EXPECT_EQ(HistoryResults(), (std::vector<std::string>{"updated", "older_security_version"}));

  const UpdaterRun allowed = Run({"--allow-older", older});
  EXPECT_EQ(allowed.exitCode, 0) << allowed.err;
  EXPECT_TRUE(FlashHolds(images_[older]));
  EXPECT_NE(allowed.out.find("flashed as --allow-older asked"), std::string::npos) << allowed.out;
  const auto entries = State().History().entries;
  EXPECT_EQ(entries.back().fields["allow_older"], true);
  EXPECT_EQ(entries.back().fields["image"]["security_version"], 2);
  EXPECT_NE(std::find(journal_.back().begin(), journal_.back().end(), "KMR4150_ALLOW_OLDER=true"),
            journal_.back().end());
  // The highest it was given stays.
  EXPECT_EQ(McuRecord().record.securityVersion, 3u);
  EXPECT_EQ(McuRecord().record.lastUpdate->securityVersion, 2u);
  EXPECT_EQ(Run({older}).exitCode, updater::kExitOlderSecurityVersion);

  // Without keys on the vehicle nothing is checked, so an image carries no security version.
  std::filesystem::remove_all(keys_);
  EXPECT_EQ(Run({older}).exitCode, 0);
}

TEST_F(SignedReleaseTest, AMalformedSecurityVersionRefusesTheImage) {
  Trust(key_);
  const UpdaterRun run = Run({SignedImage(4, "release kmr4150-security=three")});
  EXPECT_EQ(run.exitCode, updater::kExitBadImage);
  EXPECT_NE(run.err.find("its kmr4150-security=three names no whole number; the MCU was not "
                         "touched"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(mcu_.WireTraffic().bytesReceived, 0u);
}

// With keys on the vehicle, an image too short to update anything is refused as too short,
// whether it is signed or not.
TEST_F(SignedReleaseTest, ATooShortImageIsRefusedAsSuchBeforeItsSignature) {
  Trust(key_);
  const std::string unsigned_ = PutImage(TestImage(273, 1).Bytes(), "short.bin");
  const std::string signed_ = SignedImage(2, "release", 273);
  for (const std::string& image : {unsigned_, signed_}) {
    const UpdaterRun run = Run({image});
    EXPECT_EQ(run.exitCode, updater::kExitBadImage) << image << run.err;
    EXPECT_NE(run.err.find(" has no application area"), std::string::npos) << run.err;
  }
  EXPECT_EQ(mcu_.WireTraffic().bytesReceived, 0u);
}

}  // namespace
}  // namespace kmr4150::mcu::test
