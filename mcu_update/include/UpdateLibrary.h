#pragma once

// The update library as a C++ object, for programs that build it in (the command-line updater,
// the tests, the benchmarks). Each UpdateLibrary is one complete library: its own serial link,
// receive thread, image and passes, built with its options. Its first thirteen methods are the
// exported functions of KMR4150_MCU_Update.h, with the same arguments, results and rules; the
// exports are these methods on one instance with the default options. No method throws: what
// cannot be had (memory, a thread) turns into the failure the export documents.
//
// Beyond the exports it tells why the port could not be opened or why the line was lost, asks
// the MCU what it says of itself, and reads the flash back without writing it.
//
// The shared library exports none of this: a program builds the library in by linking the CMake
// target kmr_mcu_update_static. The header is not installed.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "FirmwareImage.h"
#include "HeldImage.h"
#include "KMR4150_MCU_Update.h"
#include "McuAnswer.h"

namespace kmr4150::mcu {

class Clock;

// The modes the MCU reports.
inline constexpr std::int32_t kMcuModeApplication = 0;
inline constexpr std::int32_t kMcuModeUpdate = 1;

// What the MCU says of itself through the queries that change nothing, each answer with its
// command's result (McuAnswer).
struct McuInformation {
  McuAnswer<std::int32_t> mode;  // kMcuModeApplication or kMcuModeUpdate
  // The rest is asked only when the mode query was answered.
  // Five fields of at most 8, 8, 16, 16 and 16 bytes, each up to its first zero byte. The
  // second holds the version text of the firmware the MCU runs (the 8 bytes its flash holds at
  // kInfoBlockOffset).
  McuAnswer<std::array<std::string, 5>> deviceInfo;
  McuAnswer<std::string> deviceText;  // at most 16 bytes, up to its first zero byte
  McuAnswer<std::uint8_t> finishState;
};

// Results of one command (LastCommandResult) besides the MCU's own refusal (0 or its code).
inline constexpr std::int32_t kMcuCommandAnswered = 1;
inline constexpr std::int32_t kMcuCommandLinkLost = -1;
inline constexpr std::int32_t kMcuCommandNoAnswer = -4;

// EnterUpdateMode only (the exports never return it): a RequestStop came before the switch,
// during its pause or before the authorisation; the MCU may have been told to switch.
inline constexpr std::int32_t kMcuEnterStopped = -30;

class UpdateLibrary {
 public:
  // Larger than any flash of the MCU family by far: the exports' limit.
  static constexpr std::uint32_t kLargestFlash = 16 * 1024 * 1024;

  struct Options {
    // The serial device of the MCU; none: the built-in one (BuiltInSerialDevice()).
    std::optional<std::string> devicePath;
    // Times the start handshake, the fixed pauses and the answer waits; null: the real clock.
    // The caller keeps it alive as long as the library.
    Clock* clock = nullptr;
    // An image larger than this is refused by the loads with kMcuLoadTooLarge, before the MCU is
    // touched.
    std::uint32_t flashSize = kLargestFlash;
  };

  // The device the exports open: /dev/ttyS4 (COM5) unless the build set KMR_MCU_SERIAL_DEVICE.
  static const char* BuiltInSerialDevice() noexcept;

  // Allocates nothing: the link, the slots and the session are made on first use.
  UpdateLibrary() noexcept;
  explicit UpdateLibrary(Options options) noexcept;
  // Disconnects and frees the image.
  ~UpdateLibrary();
  UpdateLibrary(const UpdateLibrary&) = delete;
  UpdateLibrary& operator=(const UpdateLibrary&) = delete;

  // The device this library opens.
  std::string DevicePath() const;

  // The exported functions (MCU_Update_Connect ... MCU_Update_Reboot).
  std::int32_t Connect() noexcept;
  void Disconnect() noexcept;
  std::int32_t LoadBinFile(const char* path, char* version, std::int32_t versionSize) noexcept;
  std::int32_t LoadBinFileW(const char16_t* path, char16_t* version,
                            std::int32_t versionSize) noexcept;
  std::int32_t EnterUpdateModeAndEraseFlash() noexcept;
  std::int32_t Start() noexcept;
  std::int32_t DoUpdate() noexcept;
  std::int32_t IsUpdateFinish(int* percent) noexcept;
  std::int32_t CheckStart() noexcept;
  std::int32_t DoCheck() noexcept;
  std::int32_t IsCheckFinish(int* percent) noexcept;
  std::int32_t Finish() noexcept;
  std::int32_t Reboot() noexcept;

  // Reads an image file by the loads' rules, for a caller that checks the image before it
  // loads it (LoadImage): the bytes it checks are the bytes the update writes.
  static ImageFile ReadImageFile(const char* path, std::uint32_t largest = kLargestFlash) noexcept;
  // Loads an image read by ReadImageFile, sharing it: as LoadBinFile, short of the file's own
  // failures.
  std::int32_t LoadImage(std::shared_ptr<const HeldImage> image, char* version,
                         std::int32_t versionSize) noexcept;
  // Loads an image from memory the same way. The library keeps a copy of `bytes`.
  std::int32_t LoadImage(std::span<const std::uint8_t> bytes, char* version,
                         std::int32_t versionSize) noexcept;

  // EnterUpdateModeAndEraseFlash in two halves, so that a caller can stop before the erase:
  // the mode query, the switch with its pause and the authorisation (its results, or
  // kMcuEnterStopped after a RequestStop), then the erase (kMcuEntered or kMcuEnterEraseFailed).
  std::int32_t EnterUpdateMode() noexcept;
  std::int32_t EraseFlash() noexcept;
  // A read-back that writes nothing: SwitchToUpdateMode is EnterUpdateMode's mode query and
  // switch alone (kMcuEntered once the MCU is in update mode, where it answers reads, with
  // nothing authorised or erased; otherwise EnterUpdateMode's failures). CompareBlock reads back
  // block `block` of the loaded image's application area (0: the block at 0x08010000) and
  // compares it with the image as DoCheck does, leaving the verify pass as it is: kMcuBlockDone
  // equal, kMcuBlockRefused it differs, kMcuBlockNothingLeft beyond the image, else DoCheck's
  // failures.
  std::int32_t SwitchToUpdateMode() noexcept;
  std::int32_t CompareBlock(std::uint32_t block) noexcept;
  // Cuts the mode switch's pause short, at once and for the rest of the library's life. Any
  // thread may call it (not a signal handler).
  void RequestStop() noexcept;
  // The result of the last command sent by the steps that enter update mode, erase, finish and
  // restart: 1 answered with success, 0 refused (or an answer of the wrong shape), -1 the link
  // was lost, -4 no answer in time. Tells a lost answer from a refusal.
  std::int32_t LastCommandResult() const noexcept;

  // The system's error number of the last Connect that could not open the port (ENOENT,
  // EBUSY, EACCES, ...), else 0.
  int LastOpenError() const noexcept;
  // Set once the line of the last Connect has hung up: the device vanished, its far end closed,
  // or a write to it failed. The system's error number (usually EIO), 0 when it gave none.
  // Every command has failed at once since; a Disconnect is no hang-up.
  std::optional<int> HangUpError() const noexcept;
  // Asks the MCU's mode, device information, device text and finish state over the link.
  McuInformation QueryMcuInformation() noexcept;

 private:
  struct Parts;
  // Makes the parts on first use; throws when they cannot be had.
  Parts& Made() const;

  Options options_;
  mutable std::mutex madeMutex_;
  mutable std::unique_ptr<Parts> parts_;  // set once, under madeMutex_
};

}  // namespace kmr4150::mcu
