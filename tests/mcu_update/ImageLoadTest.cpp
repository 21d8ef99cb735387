#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "AnswerSlots.h"
#include "CommandSenders.h"
#include "KMR4150_MCU_Update.h"
#include "SerialLink.h"
#include "TestClock.h"
#include "UpdateLibrary.h"
#include "UpdateSession.h"

namespace kmr4150::mcu::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kVersionOffset = 0xFFE0;

// An image of `size` bytes whose version text is "V1.23-RC" when the image holds it.
Bytes ImageOf(std::size_t size) {
  Bytes image(size);
  for (std::size_t i = 0; i < size; ++i) {
    image[i] = static_cast<std::uint8_t>(i * 13);
  }
  const std::string version = "V1.23-RC";
  for (std::size_t i = 0; i < version.size() && kVersionOffset + i < size; ++i) {
    image[kVersionOffset + i] = static_cast<std::uint8_t>(version[i]);
  }
  return image;
}

class ImageLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory = fs::temp_directory_path() / ("kmr_image_load_" + std::to_string(getpid()));
    fs::create_directories(directory);
  }
  void TearDown() override {
    library.Disconnect();
    fs::remove_all(directory);
  }

  std::string WriteFile(const std::string& name, const Bytes& bytes) {
    const fs::path path = directory / fs::u8path(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }

  // Whether the image in the library is one of at least one application block.
  bool ImageHasApplicationBlock() { return library.Start() == 1; }

  fs::path directory;
  // Nothing here connects; should it, it must not reach the board's real port.
  UpdateLibrary library{{.devicePath = "/nonexistent/kmr4150-serial"}};
};

TEST_F(ImageLoadTest, LoadResults) {
  char version[16] = "untouched";
  EXPECT_EQ(library.LoadBinFile((directory / "missing.bin").c_str(), version, sizeof version), 0);
  EXPECT_EQ(library.LoadBinFile(nullptr, version, sizeof version), 0);
  EXPECT_EQ(library.LoadBinFile(WriteFile("empty.bin", {}).c_str(), version, sizeof version), -1);
  EXPECT_STREQ(version, "untouched");
  EXPECT_EQ(library.LoadBinFile(WriteFile("full.bin", ImageOf(0x10000 + 1024)).c_str(), version,
                                sizeof version),
            1);
  EXPECT_STREQ(version, "V1.23-RC");
}

TEST_F(ImageLoadTest, AFailedLoadKeepsTheImageLoadedBeforeIt) {
  char version[16] = {};
  ASSERT_EQ(library.LoadBinFile(WriteFile("full.bin", ImageOf(0x10000 + 1024)).c_str(), version,
                                sizeof version),
            1);
  EXPECT_EQ(library.LoadBinFile(WriteFile("empty.bin", {}).c_str(), version, sizeof version), -1);
  EXPECT_TRUE(ImageHasApplicationBlock());
  EXPECT_EQ(
      library.LoadBinFile(WriteFile("short.bin", ImageOf(100)).c_str(), version, sizeof version),
      1);
  EXPECT_FALSE(ImageHasApplicationBlock());
}

TEST_F(ImageLoadTest, AReadErrorIsReportedOnStandardErrorAndEndsTheCount) {
  // A regular file whose first read fails: nothing is mapped at address 0.
  testing::internal::CaptureStderr();
  char version[4] = {};
  const std::int32_t result = library.LoadBinFile("/proc/self/mem", version, sizeof version);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, -1);
  EXPECT_EQ(errors, "Read error: Input/output error\n");
}

// What is not a regular file could block the open (a FIFO without writer), fail every read
// (a directory) or never end (a device): it is refused before anything is read, at once.
TEST_F(ImageLoadTest, WhatIsNotARegularFileIsRefused) {
  const fs::path fifo = directory / "image.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  char version[16] = "untouched";
  ASSERT_EQ(library.LoadBinFile(WriteFile("full.bin", ImageOf(0x10000 + 1024)).c_str(), version,
                                sizeof version),
            1);
  for (const std::string& path : {fifo.string(), directory.string(), std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    auto load = std::async(std::launch::async, [&] {
      char out[16] = "untouched";
      return std::pair(library.LoadBinFile(path.c_str(), out, sizeof out), std::string(out));
    });
    if (load.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ADD_FAILURE() << "the load does not return";
      std::abort();  // it never would, and neither would the test
    }
    EXPECT_EQ(load.get(), std::pair(-4, std::string("untouched")));
  }
  EXPECT_TRUE(ImageHasApplicationBlock());  // the image loaded before is kept
}

TEST_F(ImageLoadTest, CountingStopsAtTheSizeLimit) {
  const fs::path large = directory / "large.bin";
  std::ofstream(large, std::ios::binary).put('x');
  char version[4] = {};
  fs::resize_file(large, 16 * 1024 * 1024);
  EXPECT_EQ(library.LoadBinFile(large.c_str(), version, sizeof version), 1);
  fs::resize_file(large, 16 * 1024 * 1024 + 1);
  EXPECT_EQ(library.LoadBinFile(large.c_str(), version, sizeof version), -5);
}

// An image read for a caller is the one the library then holds, with the stamp of the file as
// it was read: a file put in its place no longer matches it, and a file refused for its size
// still tells its size.
TEST_F(ImageLoadTest, AReadImageIsHeldAsReadWithTheStampOfTheFileRead) {
  const Bytes bytes = ImageOf(0x10000 + 1024);
  const std::string path = WriteFile("full.bin", bytes);
  const ImageFile file = UpdateLibrary::ReadImageFile(path.c_str());
  ASSERT_EQ(file.result, kMcuLoaded);
  ASSERT_TRUE(file.image && file.stamp);
  const std::span<const std::uint8_t> held = file.image->Bytes();
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), held.begin(), held.end()));
  EXPECT_EQ(file.image->VersionText(), "V1.23-RC");
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(*file.stamp, FileStamp::Of(status));
  ASSERT_EQ(std::rename(WriteFile("same bytes.bin", bytes).c_str(), path.c_str()), 0);
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_NE(*file.stamp, FileStamp::Of(status));

  char version[9] = {};
  EXPECT_EQ(library.LoadImage(file.image, version, sizeof version), kMcuLoaded);
  EXPECT_STREQ(version, "V1.23-RC");
  EXPECT_TRUE(ImageHasApplicationBlock());

  const ImageFile large = UpdateLibrary::ReadImageFile(path.c_str(), 100);
  EXPECT_EQ(large.result, kMcuLoadTooLarge);
  EXPECT_FALSE(large.image);
  ASSERT_TRUE(large.stamp);
  EXPECT_EQ(large.stamp->size, static_cast<off_t>(bytes.size()));
}

// A library built for a flash refuses an image larger than it and keeps the image before.
TEST_F(ImageLoadTest, AnImageLargerThanTheFlashIsRefused) {
  constexpr std::uint32_t kFlash = 0x10000 + 2048;
  UpdateLibrary small{{.devicePath = "/nonexistent/kmr4150-serial", .flashSize = kFlash}};
  char version[9] = {};
  ASSERT_EQ(
      small.LoadBinFile(WriteFile("fits.bin", ImageOf(kFlash)).c_str(), version, sizeof version),
      1);
  EXPECT_EQ(small.LoadBinFile(WriteFile("larger.bin", ImageOf(kFlash + 1)).c_str(), version,
                              sizeof version),
            -5);
  ASSERT_EQ(small.Start(), 1);
  int percent = 0;
  EXPECT_EQ(small.IsUpdateFinish(&percent), 0);
  EXPECT_EQ(small.DoUpdate(), -23) << "the image that fits is still loaded; there is no link";
}

TEST_F(ImageLoadTest, VersionTextFitsTheCallersBuffer) {
  const std::string image = WriteFile("full.bin", ImageOf(0x10000));
  struct Case {
    std::int32_t size;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{{16, "V1.23-RC"}, {9, "V1.23-RC"}, {5, "V1.2"}, {1, ""}}) {
    SCOPED_TRACE(c.size);
    std::array<char, 20> version;
    version.fill('#');
    ASSERT_EQ(library.LoadBinFile(image.c_str(), version.data(), c.size), 1);
    EXPECT_EQ(std::string(version.data()), c.expected);
    const std::size_t written = std::min<std::size_t>(static_cast<std::size_t>(c.size) - 1, 8) + 1;
    EXPECT_EQ(version[written], '#');  // nothing beyond the text and its terminator
  }
}

TEST_F(ImageLoadTest, VersionBufferIsNotTouchedWhenItCannotBeWritten) {
  std::array<char, 16> version;
  version.fill('#');
  // Too short to hold the whole version text: 0xFFE8 bytes and less.
  EXPECT_EQ(
      library.LoadBinFile(WriteFile("short.bin", ImageOf(0xFFE8)).c_str(), version.data(), 16), 1);
  EXPECT_EQ(version[0], '#');
  const std::string image = WriteFile("full.bin", ImageOf(0xFFE9));
  EXPECT_EQ(library.LoadBinFile(image.c_str(), version.data(), 0), 1);
  EXPECT_EQ(library.LoadBinFile(image.c_str(), version.data(), -5), 1);
  EXPECT_EQ(version[0], '#');
  EXPECT_EQ(library.LoadBinFile(image.c_str(), nullptr, 16), 1);
  EXPECT_EQ(library.LoadBinFile(image.c_str(), version.data(), 16), 1);
  EXPECT_EQ(std::string(version.data()), "V1.23-RC");
}

TEST_F(ImageLoadTest, WidePathsAndVersionText) {
  const std::string image =
      WriteFile("Firmware \xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80.bin", ImageOf(0x10000));
  const std::u16string widePath =
      (directory / fs::u8path("Firmware \xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80.bin")).u16string();
  std::array<char16_t, 12> version;
  version.fill(u'#');
  ASSERT_EQ(library.LoadBinFileW(widePath.c_str(), version.data(),
                                 static_cast<std::int32_t>(version.size())),
            1);
  EXPECT_EQ(std::u16string(version.data()), u"V1.23-RC");
  EXPECT_EQ(version[9], u'#');

  // Version bytes are widened as they are, not decoded.
  Bytes highBytes = ImageOf(0x10000);
  highBytes[kVersionOffset] = 0xE4;
  WriteFile("high.bin", highBytes);
  ASSERT_EQ(library.LoadBinFileW((directory / "high.bin").u16string().c_str(), version.data(), 3),
            1);
  EXPECT_EQ(version[0], char16_t{0x00E4});
  EXPECT_EQ(version[1], u'1');
  EXPECT_EQ(version[2], u'\0');

  const char16_t unpairedSurrogate[] = {u'/', 0xD800, u'x', 0};
  EXPECT_EQ(library.LoadBinFileW(unpairedSurrogate, version.data(), 3), 0);
  EXPECT_EQ(
      library.LoadBinFileW((directory / "missing.bin").u16string().c_str(), version.data(), 3), 0);
  EXPECT_EQ(library.LoadBinFileW(nullptr, version.data(), 3), 0);
}

TEST_F(ImageLoadTest, AnImageThatCannotBeAllocatedHasItsOwnResult) {
  TestClock clock;
  AnswerSlots slots;
  SerialLink link{
      {.clock = &clock,
       .devicePath = [] { return std::string("/nonexistent/kmr4150-serial"); },
       .onFrame = [&](std::span<const std::uint8_t> raw) { return slots.ReceiveFrame(raw); }}};
  CommandSenders commands{link, slots, clock};
  UpdateSession session{commands, clock, UpdateSession::kMaxImageSize,
                        [](std::size_t) { return std::unique_ptr<std::uint8_t[]>(); }};
  EXPECT_EQ(session.LoadImage(WriteFile("full.bin", ImageOf(0x10000 + 1024)).c_str()),
            kMcuLoadOutOfMemory);
  EXPECT_EQ(session.WriteNextBlock(), -21);  // nothing loaded
}

}  // namespace
}  // namespace kmr4150::mcu::test
