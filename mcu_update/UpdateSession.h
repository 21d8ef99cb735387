#pragma once

// The update sequence the exported functions drive: the loaded firmware image, the write
// and verify passes with their counters, and the steps that bring the MCU in and out of
// update mode.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace kmr4150::mcu {

class CommandSenders;

// Image buffer of `size` bytes, or nullptr when that much memory cannot be had.
using AllocateImage = std::unique_ptr<std::uint8_t[]> (*)(std::size_t size);
std::unique_ptr<std::uint8_t[]> AllocateImageBuffer(std::size_t size);

class UpdateSession {
 public:
  // Image layout: file offset X is flash address kFlashBase + X.
  static constexpr std::uint32_t kFlashBase = 0x08000000;
  static constexpr std::uint32_t kApplicationOffset = 0x10000;
  static constexpr std::uint32_t kInfoBlockOffset = 0xFFE0;
  static constexpr std::uint32_t kInfoBlockLength = 16;
  static constexpr std::uint32_t kVersionLength = 8;
  static constexpr std::uint32_t kBlockLength = 1024;

  // Load results.
  static constexpr std::int32_t kLoaded = 1;
  static constexpr std::int32_t kCannotOpen = 0;
  static constexpr std::int32_t kEmptyFile = -1;
  static constexpr std::int32_t kCannotRewind = -2;
  static constexpr std::int32_t kOutOfMemory = -3;

  // Fixed pauses of the update sequence.
  static constexpr std::uint32_t kModeSwitchPauseMs = 5000;
  static constexpr std::uint32_t kAfterErasePauseMs = 200;

  explicit UpdateSession(CommandSenders& commands, AllocateImage allocate = AllocateImageBuffer)
      : commands_(commands), allocate_(allocate) {}

  // Loads the image file at `path`; a failed load keeps the image loaded before it.
  std::int32_t LoadImage(const char* path);
  // The version text of the loaded image, when the image is long enough to hold it.
  std::optional<std::array<std::uint8_t, kVersionLength>> VersionText() const;
  void FreeImage();

  std::int32_t EnterUpdateModeAndEraseFlash();
  std::int32_t StartWritePass();
  std::int32_t WriteNextBlock();
  std::int32_t WritePassFinished(int* percent) const;
  std::int32_t StartVerifyPass();
  std::int32_t VerifyNextBlock();
  std::int32_t VerifyPassFinished(int* percent) const;
  std::int32_t Finish();
  std::int32_t Reboot();

 private:
  // Byte counters of one pass over the application area.
  struct Pass {
    std::uint32_t total = 0;
    std::uint32_t done = 0;
    std::uint32_t remaining = 0;
    std::uint32_t offset = kApplicationOffset;  // image offset of the next block

    std::int32_t Start(std::uint32_t imageSize);
    void Advance();
    std::int32_t Finished(int* percent) const;
  };

  // The image bytes from `offset` on, at most `length` of them; empty beyond the end.
  std::span<const std::uint8_t> ImageBytes(std::uint32_t offset, std::uint32_t length) const;

  CommandSenders& commands_;
  AllocateImage allocate_;
  std::unique_ptr<std::uint8_t[]> image_;
  // Bytes read by the last successful load; kept when the image is freed.
  std::uint32_t imageSize_ = 0;
  Pass write_;
  Pass verify_;
};

}  // namespace kmr4150::mcu
