#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "AnswerSlots.h"
#include "GuardValues.h"
#include "KMR4150_MCU_Update.h"
#include "ScriptedMcu.h"
#include "TestClock.h"
#include "UpdateLibrary.h"

namespace kmr4150::mcu::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::uint8_t kQ = 0x02;  // query: the answer carries data
constexpr std::uint8_t kA = 0x03;  // action: the answer carries a one-byte result
constexpr std::uint32_t kFlashBase = 0x08000000;

std::uint32_t LittleEndian32(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
         (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// The exports (the methods of a library of the test's own) against a scripted MCU whose flash
// keeps what is written and reads it back.
class UpdateSequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    imagePath =
        (fs::temp_directory_path() / ("kmr_update_sequence_" + std::to_string(getpid()) + ".bin"))
            .string();
    mcu.On(kA, 4, [this](const Request& request) {
      const std::lock_guard lock(flashMutex);
      const std::uint32_t address = LittleEndian32(request.payload, 0);
      for (std::size_t i = 8; i < request.payload.size(); ++i) {
        flash[address + static_cast<std::uint32_t>(i - 8)] = request.payload[i];
      }
      receivedWrites.push_back(request.payload);
      return WireFrame(request.header, {writeResult.load()});
    });
    mcu.On(kQ, 4, [this](const Request& request) {
      const std::lock_guard lock(flashMutex);
      const std::uint32_t address = LittleEndian32(request.payload, 0);
      Bytes answer(request.payload.begin(), request.payload.begin() + 4);
      for (std::uint32_t i = 0; i < readLength; ++i) {
        const auto found = flash.find(address + i);
        answer.push_back(found != flash.end() ? found->second : 0xFF);
      }
      return WireFrame(request.header, answer);
    });
    ASSERT_EQ(library.Connect(), 1);
  }

  void TearDown() override {
    library.Disconnect();
    fs::remove(imagePath);
  }

  // Writes an image of `size` patterned bytes and loads it.
  Bytes LoadImage(std::size_t size) {
    Bytes image(size);
    for (std::size_t i = 0; i < size; ++i) {
      image[i] = static_cast<std::uint8_t>(i * 31 + 7);
    }
    std::ofstream(imagePath, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
    char version[9] = {};
    EXPECT_EQ(library.LoadBinFile(imagePath.c_str(), version, sizeof version), 1);
    return image;
  }

  // The write-flash payloads the MCU received so far.
  std::vector<Bytes> Writes() {
    const std::lock_guard lock(flashMutex);
    return receivedWrites;
  }

  // Gives up a wait only once the MCU has left a request unanswered, so that the answered
  // calls around it keep their full wait.
  [[nodiscard]] TestClock::ShortWaits ShortenUnansweredWaits() {
    return clock.ShortenAnswerWaits(20ms, [this, before = mcu.RequestsLeftUnanswered()] {
      return mcu.RequestsLeftUnanswered() > before;
    });
  }

  TestClock clock;
  mcusim::PseudoTerminal terminal;
  UpdateLibrary library{{.devicePath = terminal.DevicePath(), .clock = &clock}};
  std::string imagePath;
  std::mutex flashMutex;
  std::map<std::uint32_t, std::uint8_t> flash;
  std::vector<Bytes> receivedWrites;
  std::atomic<std::uint8_t> writeResult{1};
  std::uint32_t readLength = 1024;
  // Last, so that its thread ends before the state its responders use goes away.
  ScriptedMcu mcu{terminal};
};

TEST_F(UpdateSequenceTest, GetDllVersionWritesOnlyWithBothPointers) {
  int major = -1;
  int minor = -1;
  MCU_Update_Get_DLL_Version(&major, nullptr);
  MCU_Update_Get_DLL_Version(nullptr, &minor);
  EXPECT_EQ(major, -1);
  EXPECT_EQ(minor, -1);
  MCU_Update_Get_DLL_Version(&major, &minor);
  EXPECT_EQ(major, 1);
  EXPECT_EQ(minor, 0);
}

TEST_F(UpdateSequenceTest, EnterUpdateModeFromTheApplication) {
  int modeQueries = 0;
  mcu.On(kQ, 1, [&](const Request& request) {
    return WireFrame(request.header, {modeQueries++ == 0 ? std::uint8_t{0} : std::uint8_t{1}});
  });
  mcu.Answer(kA, 1, {1});
  mcu.Answer(kQ, 2, {});
  mcu.Answer(kQ, 3, {});
  mcu.Answer(kA, 2, {1});
  mcu.Answer(kA, 3, {1});
  EXPECT_EQ(library.EnterUpdateModeAndEraseFlash(), 1);

  std::vector<std::uint8_t> commands;
  for (const Request& request : mcu.Requests()) {
    commands.push_back(
        static_cast<std::uint8_t>(request.header.commandClass << 4 | request.header.command));
  }
  EXPECT_EQ(commands, (std::vector<std::uint8_t>{0x21, 0x31, 0x21, 0x22, 0x23, 0x32, 0x33}));
  EXPECT_EQ(clock.LongSleeps(), (std::vector<std::uint32_t>{5000, 200}));
}

// Each case also fixes which requests went out, so that nothing (above all no erase and no
// write) follows a refusal.
TEST_F(UpdateSequenceTest, EnterUpdateModeStopsAtTheFirstFailingStep) {
  struct Case {
    const char* name;
    Bytes mode;       // answer to the first mode query; empty: no answer at all
    Bytes enter;      // answer to the switch
    Bytes nextMode;   // answer to the mode query after the switch; empty: no answer
    Bytes authorise;  // answer to the authorisation
    Bytes erase;
    std::int32_t result;
    std::vector<std::uint8_t> requests;  // class << 4 | command, in order
  };
  const std::vector<Case> cases{
      {"no mode answer", {}, {1}, {1}, {1}, {1}, -1, {0x21}},
      {"mode answer of the wrong shape", {1, 1}, {1}, {1}, {1}, {1}, -1, {0x21}},
      {"switch refused", {0}, {0}, {1}, {1}, {1}, -21, {0x21, 0x31}},
      {"no mode answer after the switch", {0}, {1}, {}, {1}, {1}, -21, {0x21, 0x31, 0x21}},
      {"mode answer of the wrong shape after the switch",
       {0},
       {1},
       {1, 1},
       {1},
       {1},
       -21,
       {0x21, 0x31, 0x21}},
      {"still in the application after the switch",
       {0},
       {1},
       {0},
       {1},
       {1},
       -24,
       {0x21, 0x31, 0x21}},
      {"unknown mode", {2}, {1}, {1}, {1}, {1}, -24, {0x21}},
      {"authorisation refused", {1}, {1}, {1}, {3}, {1}, -23, {0x21, 0x32}},
      {"erase failed", {1}, {1}, {1}, {1}, {0}, -22, {0x21, 0x32, 0x33}},
      {"already in update mode", {1}, {0}, {1}, {1}, {1}, 1, {0x21, 0x32, 0x33}},
      {"switched", {0}, {1}, {1}, {1}, {1}, 1, {0x21, 0x31, 0x21, 0x32, 0x33}},
  };
  // Device information and text get answers of the wrong shape; their failure does not stop
  // the sequence.
  mcu.Answer(kQ, 2, {});
  mcu.Answer(kQ, 3, {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<int> modeQueries{0};
    mcu.On(kQ, 1, [&](const Request& request) {
      const Bytes& mode = modeQueries++ == 0 ? c.mode : c.nextMode;
      return mode.empty() ? Bytes{} : WireFrame(request.header, mode);
    });
    mcu.Answer(kA, 1, c.enter);
    mcu.Answer(kA, 2, c.authorise);
    mcu.Answer(kA, 3, c.erase);
    const std::size_t before = mcu.Requests().size();
    {
      const auto shortWaits = ShortenUnansweredWaits();
      EXPECT_EQ(library.EnterUpdateModeAndEraseFlash(), c.result);
    }
    std::vector<std::uint8_t> sent;
    const std::vector<Request> requests = mcu.Requests();
    for (std::size_t i = before; i < requests.size(); ++i) {
      if (requests[i].header.commandClass == kQ &&
          (requests[i].header.command == 2 || requests[i].header.command == 3)) {
        continue;  // the unused queries before the authorisation
      }
      sent.push_back(static_cast<std::uint8_t>(requests[i].header.commandClass << 4 |
                                               requests[i].header.command));
    }
    EXPECT_EQ(sent, c.requests);
  }
}

TEST_F(UpdateSequenceTest, ExportsThatTalkFailWithTheLinkClosed) {
  LoadImage(0x10000 + 1024);
  library.Disconnect();
  LoadImage(0x10000 + 1024);
  ASSERT_EQ(library.Start(), 1);
  ASSERT_EQ(library.CheckStart(), 1);
  EXPECT_EQ(library.EnterUpdateModeAndEraseFlash(), -1);
  EXPECT_EQ(library.DoUpdate(), -23);
  EXPECT_EQ(library.DoCheck(), -25);
  EXPECT_EQ(library.Finish(), -3);
  EXPECT_EQ(library.Reboot(), 0);
  EXPECT_TRUE(mcu.Requests().empty());
}

TEST_F(UpdateSequenceTest, ImageOfExactlyTheLoaderAreaHasNothingToWrite) {
  LoadImage(0x10000);
  EXPECT_EQ(library.Start(), -1);
  EXPECT_EQ(library.CheckStart(), -1);
  int percent = -1;
  EXPECT_EQ(library.IsUpdateFinish(&percent), 1);
  EXPECT_EQ(percent, 100);
  percent = -1;
  EXPECT_EQ(library.IsCheckFinish(&percent), 1);
  EXPECT_EQ(percent, 100);
  EXPECT_EQ(library.DoUpdate(), -22);
  EXPECT_EQ(library.DoCheck(), -22);
}

TEST_F(UpdateSequenceTest, ProgressBeforeAnyPassIsComplete) {
  int percent = -1;
  EXPECT_EQ(library.IsUpdateFinish(&percent), 1);
  EXPECT_EQ(percent, 100);
  EXPECT_EQ(library.IsCheckFinish(nullptr), 1);
}

TEST_F(UpdateSequenceTest, WholeBlocksTakeOneCallEach) {
  const Bytes image = LoadImage(0x10000 + 3 * 1024);
  ASSERT_EQ(library.Start(), 1);
  int percent = -1;
  const std::vector<int> expectedPercent{33, 66, 100};
  for (int block = 0; block < 3; ++block) {
    ASSERT_EQ(library.DoUpdate(), 1);
    EXPECT_EQ(library.IsUpdateFinish(&percent), block == 2 ? 1 : 0);
    EXPECT_EQ(percent, expectedPercent[static_cast<std::size_t>(block)]);
  }
  EXPECT_EQ(library.DoUpdate(), -22);
  const std::vector<Bytes> writes = Writes();
  ASSERT_EQ(writes.size(), 3u);
  for (std::size_t block = 0; block < 3; ++block) {
    EXPECT_EQ(LittleEndian32(writes[block], 0), kFlashBase + 0x10000 + block * 1024);
    EXPECT_EQ(LittleEndian32(writes[block], 4), 1024u);
  }

  ASSERT_EQ(library.CheckStart(), 1);
  for (int block = 0; block < 3; ++block) {
    ASSERT_EQ(library.DoCheck(), 1);
    EXPECT_EQ(library.IsCheckFinish(&percent), block == 2 ? 1 : 0);
    EXPECT_EQ(percent, expectedPercent[static_cast<std::size_t>(block)]);
  }
  EXPECT_EQ(library.DoCheck(), -22);
  const std::vector<Request> requests = mcu.Requests();
  EXPECT_EQ(LittleEndian32(requests.back().payload, 0), kFlashBase + 0x10000 + 2 * 1024);
}

TEST_F(UpdateSequenceTest, APartialLastBlockIsPaddedAndVerifiedOnlyAsFarAsTheImageGoes) {
  const Bytes image = LoadImage(0x10000 + 1500);
  ASSERT_EQ(library.Start(), 1);
  ASSERT_EQ(library.DoUpdate(), 1);
  int percent = -1;
  EXPECT_EQ(library.IsUpdateFinish(&percent), 0);
  EXPECT_EQ(percent, 68);  // 1024 of 1500
  ASSERT_EQ(library.DoUpdate(), 1);
  EXPECT_EQ(library.IsUpdateFinish(&percent), 1);
  const std::vector<Bytes> writes = Writes();
  ASSERT_EQ(writes.size(), 2u);
  const Bytes& last = writes[1];
  EXPECT_EQ(Bytes(last.begin() + 8, last.begin() + 8 + 476),
            Bytes(image.begin() + 0x10000 + 1024, image.end()));
  EXPECT_EQ(Bytes(last.begin() + 8 + 476, last.end()), Bytes(548, 0));

  {
    // What lies beyond the image in the MCU's flash is not compared.
    const std::lock_guard lock(flashMutex);
    flash[kFlashBase + 0x10000 + 1500] = 0x5A;
  }
  ASSERT_EQ(library.CheckStart(), 1);
  EXPECT_EQ(library.DoCheck(), 1);
  EXPECT_EQ(library.DoCheck(), 1);
  EXPECT_EQ(library.IsCheckFinish(&percent), 1);
  EXPECT_EQ(percent, 100);
}

TEST_F(UpdateSequenceTest, FailedBlocksChangeNoCounterAndCanBeRetried) {
  LoadImage(0x10000 + 2048);
  ASSERT_EQ(library.Start(), 1);
  writeResult = 0;
  EXPECT_EQ(library.DoUpdate(), -23);
  int percent = -1;
  EXPECT_EQ(library.IsUpdateFinish(&percent), 0);
  EXPECT_EQ(percent, 0);
  writeResult = 1;
  ASSERT_EQ(library.DoUpdate(), 1);
  ASSERT_EQ(library.DoUpdate(), 1);
  EXPECT_EQ(LittleEndian32(Writes()[1], 0),
            kFlashBase + 0x10000);  // the retry wrote the same block

  ASSERT_EQ(library.CheckStart(), 1);
  {
    const std::lock_guard lock(flashMutex);
    flash[kFlashBase + 0x10000 + 5] ^= 0xFF;
  }
  EXPECT_EQ(library.DoCheck(), -23);
  EXPECT_EQ(library.IsCheckFinish(&percent), 0);
  EXPECT_EQ(percent, 0);
  {
    const std::lock_guard lock(flashMutex);
    flash[kFlashBase + 0x10000 + 5] ^= 0xFF;
  }
  EXPECT_EQ(library.DoCheck(), 1);
  EXPECT_EQ(library.IsCheckFinish(&percent), 0);
  EXPECT_EQ(percent, 50);
}

TEST_F(UpdateSequenceTest, AShortReadBackDoesNotCountAsVerified) {
  const Bytes image = LoadImage(0x10000 + 1024);
  ASSERT_EQ(library.Start(), 1);
  ASSERT_EQ(library.DoUpdate(), 1);
  ASSERT_EQ(library.CheckStart(), 1);
  {
    // Had the MCU's flash kept zeros where the answer ends, comparing missing bytes as zero would
    // pass.
    const std::lock_guard lock(flashMutex);
    for (std::uint32_t i = 100; i < 1024; ++i) {
      flash[kFlashBase + 0x10000 + i] = 0;
    }
    readLength = 100;
  }
  EXPECT_EQ(library.DoCheck(), -25);
  int percent = -1;
  EXPECT_EQ(library.IsCheckFinish(&percent), 0);
  EXPECT_EQ(percent, 0);
}

// The bytes a short answer leaves out are zero in the buffer it was read into: where the image
// holds zeros there too, only the length tells that they were never read back.
TEST_F(UpdateSequenceTest, AReadBackOneByteShortDoesNotCountAsVerified) {
  const struct {
    const char* name;
    std::size_t imageSize;
  } cases[] = {{"a whole block", 0x10000 + 1024}, {"a last block of 10 bytes", 0x10000 + 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes image(c.imageSize, 0x5A);
    image.back() = 0;
    std::ofstream(imagePath, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
    char version[9] = {};
    ASSERT_EQ(library.LoadBinFile(imagePath.c_str(), version, sizeof version), 1);
    ASSERT_EQ(library.Start(), 1);
    ASSERT_EQ(library.DoUpdate(), 1);
    ASSERT_EQ(library.CheckStart(), 1);
    {
      const std::lock_guard lock(flashMutex);
      readLength = static_cast<std::uint32_t>(c.imageSize - 0x10000 - 1);
    }
    EXPECT_EQ(library.DoCheck(), -25);
    int percent = -1;
    EXPECT_EQ(library.IsCheckFinish(&percent), 0);
    EXPECT_EQ(percent, 0);
  }
}

TEST_F(UpdateSequenceTest, PassesNeedALoadedImage) {
  LoadImage(0x10000 + 1024);
  ASSERT_EQ(library.Start(), 1);
  ASSERT_EQ(library.CheckStart(), 1);
  library.Disconnect();
  EXPECT_EQ(library.DoUpdate(), -21);
  EXPECT_EQ(library.DoCheck(), -21);
  EXPECT_EQ(library.Finish(), -3);
  // The recorded size outlives the image, so the passes can still be prepared.
  EXPECT_EQ(library.Start(), 1);
}

TEST_F(UpdateSequenceTest, FinishWritesTheInformationBlockThenClosesTheUpdate) {
  const Bytes image = LoadImage(0x10000 + 1024);
  mcu.Answer(kA, 5, {1});
  mcu.Answer(kQ, 5, {0});
  EXPECT_EQ(library.Finish(), 1);

  const std::vector<Request> requests = mcu.Requests();
  ASSERT_EQ(requests.size(), 3u);
  Bytes infoBlock{0xE0, 0xFF, 0x00, 0x08, 0x10, 0x00, 0x00, 0x00};
  infoBlock.insert(infoBlock.end(), image.begin() + 0xFFE0, image.begin() + 0xFFF0);
  EXPECT_EQ(requests[0].payload, infoBlock);
  EXPECT_EQ(requests[1].header, (FrameHeader{0x03, 0x03, 0x05}));
  EXPECT_EQ(requests[1].payload, Bytes(kGuardBlock.begin(), kGuardBlock.end()));
  EXPECT_EQ(requests[2].header, (FrameHeader{0x03, 0x02, 0x05}));
}

TEST_F(UpdateSequenceTest, FinishResults) {
  LoadImage(0x10000 + 1024);
  mcu.Answer(kA, 5, {1});
  mcu.Answer(kQ, 5, {7});
  EXPECT_EQ(library.Finish(), 1);  // whatever the finish state
  mcu.Answer(kQ, 5, {7, 7});
  EXPECT_EQ(library.Finish(), -2);
  mcu.Answer(kA, 5, {2});
  EXPECT_EQ(library.Finish(), -1);
  writeResult = 0;
  EXPECT_EQ(library.Finish(), -3);
}

TEST_F(UpdateSequenceTest, FinishSendsZerosForAnInformationBlockBeyondTheImage) {
  LoadImage(0xFFE4);
  mcu.Answer(kA, 5, {1});
  mcu.Answer(kQ, 5, {0});
  ASSERT_EQ(library.Finish(), 1);
  const std::vector<Bytes> writes = Writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(Bytes(writes[0].begin() + 12, writes[0].end()), Bytes(12, 0));
}

TEST_F(UpdateSequenceTest, RebootReportsWhetherTheMcuAccepted) {
  mcu.Answer(kA, 6, {1});
  EXPECT_EQ(library.Reboot(), 1);
  mcu.Answer(kA, 6, {2});
  EXPECT_EQ(library.Reboot(), 0);
  mcu.On(kA, 6, [](const Request&) { return Bytes{}; });
  const auto unanswered = ShortenUnansweredWaits();
  EXPECT_EQ(library.Reboot(), 0);
}

// One thread drives the passes while another reloads the image, disconnects and reconnects and
// asks for progress: every result stays one the exports document, and (under the sanitizers)
// no image is read after it was freed and no counter is torn.
TEST_F(UpdateSequenceTest, ImageAndCountersAreSafeAcrossThreads) {
  LoadImage(0x10000 + 8 * 1024);
  std::atomic<bool> stop{false};
  std::thread other([&] {
    char version[9] = {};
    while (!stop) {
      int percent = -1;
      library.IsUpdateFinish(&percent);
      EXPECT_GE(percent, 0);
      EXPECT_LE(percent, 100);
      library.IsCheckFinish(&percent);
      EXPECT_LE(percent, 100);
      EXPECT_EQ(library.LoadBinFile(imagePath.c_str(), version, sizeof version), 1);
      std::this_thread::sleep_for(1ms);
      library.Disconnect();
      // A block still on its way holds the old port, locked, until its call returns: a
      // reconnection meanwhile finds the port busy, as another program's would.
      const std::int32_t connected = library.Connect();
      if (connected != 1) {
        EXPECT_EQ(connected, -1);
        EXPECT_EQ(library.LastOpenError(), EBUSY) << std::strerror(library.LastOpenError());
      }
    }
  });
  const std::set<std::int32_t> writeResults{1, -1, -21, -22, -23};
  const std::set<std::int32_t> checkResults{1, -1, -21, -22, -23, -24, -25};
  const auto end = std::chrono::steady_clock::now() + 500ms;
  while (std::chrono::steady_clock::now() < end) {
    library.Start();
    for (int block = 0; block < 4; ++block) {
      EXPECT_TRUE(writeResults.contains(library.DoUpdate()));
    }
    library.CheckStart();
    for (int block = 0; block < 4; ++block) {
      EXPECT_TRUE(checkResults.contains(library.DoCheck()));
    }
  }
  stop = true;
  other.join();
}

}  // namespace
}  // namespace kmr4150::mcu::test
