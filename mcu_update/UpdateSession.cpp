#include "UpdateSession.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>
#include <utility>

#include "Clock.h"
#include "CommandSenders.h"
#include "UpdateLibrary.h"

namespace kmr4150::mcu {

namespace {

constexpr std::size_t kCountChunk = 100;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Bytes the file holds, counted by reading it through, but no more than `limit` + 1. A read
// error ends the count with what was read before it.
std::uint64_t CountBytes(std::FILE* file, std::uint64_t limit) {
  std::uint64_t count = 0;
  std::array<std::uint8_t, kCountChunk> chunk{};
  while (std::feof(file) == 0 && count <= limit) {
    const std::size_t read = std::fread(chunk.data(), 1, chunk.size(), file);
    if (std::ferror(file) != 0) {
      std::perror("Read error");
      break;
    }
    count += read;
  }
  return count;
}

// Opens a regular file for reading. Anything else (a FIFO, a device, a directory) could
// block the open or the reads, or never end: it is refused before a byte is read.
std::int32_t OpenRegularFile(const char* path, File& file) {
  // Without O_NONBLOCK the open of a FIFO waits for a writer.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return kMcuLoadCannotOpen;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    close(fd);
    return kMcuLoadCannotOpen;
  }
  if (!S_ISREG(status.st_mode)) {
    close(fd);
    return kMcuLoadNotARegularFile;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file.reset(fdopen(fd, "rb"));
  if (!file) {
    close(fd);
    return kMcuLoadCannotOpen;
  }
  return kMcuLoaded;
}

}  // namespace

std::unique_ptr<std::uint8_t[]> AllocateImageBuffer(std::size_t size) {
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[size]);
}

std::span<const std::uint8_t> UpdateSession::Image::Bytes(std::uint32_t offset,
                                                          std::uint32_t length) const {
  if (offset >= size) {
    return {};
  }
  return {bytes.get() + offset, std::min(length, size - offset)};
}

ImageFileRead ReadImageFile(const char* path, std::uint32_t largest, AllocateImage allocate) {
  ImageFileRead read;
  if (path == nullptr) {
    return read;
  }
  File file;
  if (read.result = OpenRegularFile(path, file); read.result != kMcuLoaded) {
    read.systemError = read.result == kMcuLoadCannotOpen ? errno : 0;
    return read;
  }
  const std::uint64_t count = CountBytes(file.get(), largest);
  if (count == 0) {
    read.result = kMcuLoadEmptyFile;
  } else if (count > largest) {
    read.result = kMcuLoadTooLarge;
  } else if (std::fseek(file.get(), 0, SEEK_SET) != 0) {
    read.result = kMcuLoadCannotRewind;
  } else if (read.bytes = allocate(static_cast<std::size_t>(count)); !read.bytes) {
    read.result = kMcuLoadOutOfMemory;
  } else {
    read.size = static_cast<std::uint32_t>(
        std::fread(read.bytes.get(), 1, static_cast<std::size_t>(count), file.get()));
  }
  return read;
}

std::int32_t UpdateSession::LoadImage(const char* path) {
  // Allocated before the old image is freed, so that a failed load keeps it.
  ImageFileRead read = ReadImageFile(path, largestImage_, allocate_);
  if (read.result != kMcuLoaded) {
    return read.result;
  }
  return Install(std::move(read.bytes), read.size);
}

std::int32_t UpdateSession::LoadImage(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) {
    return kMcuLoadEmptyFile;
  }
  if (bytes.size() > largestImage_) {
    return kMcuLoadTooLarge;
  }
  std::unique_ptr<std::uint8_t[]> buffer = allocate_(bytes.size());
  if (!buffer) {
    return kMcuLoadOutOfMemory;
  }
  std::copy(bytes.begin(), bytes.end(), buffer.get());
  return Install(std::move(buffer), static_cast<std::uint32_t>(bytes.size()));
}

std::int32_t UpdateSession::Install(std::unique_ptr<std::uint8_t[]> buffer, std::uint32_t size) {
  std::shared_ptr<Image> image(new (std::nothrow) Image{std::move(buffer), size});
  if (!image) {
    return kMcuLoadOutOfMemory;
  }
  std::shared_ptr<const Image> old;  // freed outside the lock
  {
    const std::lock_guard lock(imageMutex_);
    old = std::exchange(image_, std::move(image));
    imageSize_ = size;
  }
  return kMcuLoaded;
}

std::optional<std::array<std::uint8_t, kVersionLength>> UpdateSession::VersionText() const {
  const std::shared_ptr<const Image> image = LoadedImage();
  if (!image || image->size <= kInfoBlockOffset + kVersionLength) {
    return std::nullopt;
  }
  std::array<std::uint8_t, kVersionLength> version{};
  const std::span<const std::uint8_t> bytes = image->Bytes(kInfoBlockOffset, kVersionLength);
  std::copy(bytes.begin(), bytes.end(), version.begin());
  return version;
}

void UpdateSession::FreeImage() {
  std::shared_ptr<const Image> old;  // a pass that still reads it keeps it until it is done
  const std::lock_guard lock(imageMutex_);
  old = std::move(image_);
}

std::shared_ptr<const UpdateSession::Image> UpdateSession::LoadedImage() const {
  const std::lock_guard lock(imageMutex_);
  return image_;
}

std::uint32_t UpdateSession::RecordedImageSize() const {
  const std::lock_guard lock(imageMutex_);
  return imageSize_;
}

std::int32_t UpdateSession::EnterUpdateModeAndEraseFlash() {
  const std::int32_t entered = EnterUpdateMode();
  return entered == kMcuEntered ? EraseFlash() : entered;
}

std::int32_t UpdateSession::SwitchToUpdateMode() {
  std::int32_t mode = 0;
  if (Failed(commands_.CmdQueryMode(&mode))) {
    return kMcuEnterModeQueryFailed;
  }
  if (mode == kModeApplication) {
    if (StopRequested()) {
      return kMcuEnterStopped;
    }
    if (Failed(commands_.CmdEnterUpdateMode())) {
      return kMcuEnterSwitchFailed;
    }
    // Gives the MCU time to switch before it is asked again; a stop cuts it short.
    if (clock_.SleepUnless(stop_, kModeSwitchPauseMs)) {
      return kMcuEnterStopped;
    }
    if (Failed(commands_.CmdQueryMode(&mode))) {
      return kMcuEnterSwitchFailed;
    }
  }
  return mode == kModeUpdate ? kMcuEntered : kMcuEnterWrongMode;
}

std::int32_t UpdateSession::EnterUpdateMode() {
  if (const std::int32_t switched = SwitchToUpdateMode(); switched != kMcuEntered) {
    return switched;
  }
  // Read before authorising, as the MCU's update loader expects; what comes back is not used.
  DeviceInfoFields fields;
  DeviceTextBuffer text{};
  commands_.CmdQueryDeviceInfo(fields);
  commands_.CmdQueryDeviceText(text.data());
  if (StopRequested()) {
    return kMcuEnterStopped;
  }
  if (Failed(commands_.CmdAuthoriseUpdate())) {
    return kMcuEnterAuthorisationRefused;
  }
  return kMcuEntered;
}

std::int32_t UpdateSession::EraseFlash() {
  if (Failed(commands_.CmdEraseFlash())) {
    return kMcuEnterEraseFailed;
  }
  clock_.Sleep(kAfterErasePauseMs);
  return kMcuEntered;
}

void UpdateSession::RequestStop() { stop_.Set(); }

bool UpdateSession::StopRequested() { return stop_.WaitFor(std::chrono::milliseconds(0)); }

bool UpdateSession::Failed(std::int32_t commandResult) {
  lastCommandResult_ = commandResult;
  return !CommandSucceeded(commandResult);
}

std::int32_t UpdateSession::StartWritePass() {
  const std::lock_guard step(writeStepMutex_);
  return write_.Start(RecordedImageSize());
}

std::int32_t UpdateSession::WriteNextBlock() {
  const std::lock_guard step(writeStepMutex_);
  const std::shared_ptr<const Image> image = LoadedImage();
  if (!image) {
    return kMcuBlockNoImage;
  }
  const UpdatePass::Counters at = write_.Current();
  if (at.remaining == 0) {
    return kMcuBlockNothingLeft;
  }
  std::array<std::uint8_t, kBlockLength> block{};
  const std::span<const std::uint8_t> bytes = image->Bytes(at.offset, kBlockLength);
  std::copy(bytes.begin(), bytes.end(), block.begin());
  if (!CommandSucceeded(
          commands_.CmdWriteFlash(kFlashBase + at.offset, kBlockLength, block.data()))) {
    return kMcuBlockRefused;
  }
  write_.Advance();
  return kMcuBlockDone;
}

std::int32_t UpdateSession::StartVerifyPass() {
  const std::lock_guard step(verifyStepMutex_);
  return verify_.Start(RecordedImageSize());
}

std::int32_t UpdateSession::VerifyNextBlock() {
  const std::lock_guard step(verifyStepMutex_);
  const std::shared_ptr<const Image> image = LoadedImage();
  if (!image) {
    return kMcuBlockNoImage;
  }
  const UpdatePass::Counters at = verify_.Current();
  if (at.remaining == 0) {
    return kMcuBlockNothingLeft;
  }
  const std::int32_t result = CompareBlockOf(image, at.offset);
  if (result == kMcuBlockDone) {
    verify_.Advance();
  }
  return result;
}

std::int32_t UpdateSession::CompareBlock(std::uint32_t offset) {
  const std::shared_ptr<const Image> image = LoadedImage();
  if (!image) {
    return kMcuBlockNoImage;
  }
  if (offset < kApplicationOffset || offset >= image->size) {
    return kMcuBlockNothingLeft;
  }
  return CompareBlockOf(image, offset);
}

std::int32_t UpdateSession::CompareBlockOf(const std::shared_ptr<const Image>& image,
                                           std::uint32_t offset) {
  std::array<std::uint8_t, kReadFlashMaxData> readBack{};
  std::uint32_t received = 0;
  if (!CommandSucceeded(commands_.CmdReadFlash(kFlashBase + offset, readBack.data(), &received))) {
    return kMcuBlockReadBackFailed;
  }
  // Freed, or replaced by another load, while the block was read back.
  if (LoadedImage() != image) {
    return kMcuBlockImageFreed;
  }
  const std::span<const std::uint8_t> expected = image->Bytes(offset, kBlockLength);
  // Bytes the MCU did not send were not read back, so they cannot count as verified.
  if (received < expected.size()) {
    return kMcuBlockReadBackFailed;
  }
  if (!std::equal(expected.begin(), expected.end(), readBack.begin())) {
    return kMcuBlockRefused;
  }
  return kMcuBlockDone;
}

std::int32_t UpdateSession::Finish() {
  const std::shared_ptr<const Image> image = LoadedImage();
  if (!image) {
    return kMcuFinishInfoBlockRefused;
  }
  std::array<std::uint8_t, kInfoBlockLength> infoBlock{};
  const std::span<const std::uint8_t> bytes = image->Bytes(kInfoBlockOffset, kInfoBlockLength);
  std::copy(bytes.begin(), bytes.end(), infoBlock.begin());
  if (Failed(commands_.CmdWriteFlash(kFlashBase + kInfoBlockOffset, kInfoBlockLength,
                                     infoBlock.data()))) {
    return kMcuFinishInfoBlockRefused;
  }
  if (Failed(commands_.CmdFinishUpdate())) {
    return kMcuFinishCommandFailed;
  }
  std::uint8_t state = 0;
  return Failed(commands_.CmdQueryFinishState(&state)) ? kMcuFinishStateQueryFailed : kMcuFinished;
}

std::int32_t UpdateSession::Reboot() {
  return Failed(commands_.CmdReboot()) ? kMcuRebootRefused : kMcuRebootAccepted;
}

}  // namespace kmr4150::mcu
