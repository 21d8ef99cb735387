#include "UpdateLibrary.h"

#include <algorithm>
#include <string>

#include "AnswerSlots.h"
#include "Clock.h"
#include "CommandSenders.h"
#include "SerialLink.h"
#include "UpdateSession.h"
#include "Utf16FileName.h"

namespace kmr4150::mcu {

static_assert(kMcuCommandAnswered == kCmdSucceeded && kMcuCommandLinkLost == kCmdLinkClosed &&
              kMcuCommandNoAnswer == kCmdTimedOut);

namespace {

// Runs `body`, or returns `failure` when it throws (in practice: memory or a thread could not
// be had).
template <typename Result, typename Body>
Result Guarded(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    // The callers are noexcept, so an exception that got past here would end the process.
    return failure;
  }
}

// Copies the loaded image's version text, if it has one, into a caller's buffer of `size`
// characters: at most size - 1 of them, then a terminating zero.
template <typename Char>
void CopyVersionText(const UpdateSession& session, Char* out, std::int32_t size) {
  // With size 0 the subtraction below would wrap to the largest size_t and the copy would overrun
  // the buffer.
  if (out == nullptr || size < 1) {
    return;
  }
  const auto version = session.VersionText();
  // Without a version text the buffer stays as it was, not even terminated.
  if (!version) {
    return;
  }
  // For a version of 8 characters, size 9 copies all of them and puts the zero at index 8; size 5
  // copies 4 and ends at index 4.
  const std::size_t count =
      std::min<std::size_t>(static_cast<std::size_t>(size) - 1, version->size());
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = static_cast<Char>((*version)[i]);  // each byte as it is, widened for char16_t
  }
  out[count] = 0;
}

// Loads the image and hands its version text to the caller (McuLoadResult).
template <typename Source, typename Char>
std::int32_t LoadInto(UpdateSession& session, Source source, Char* version,
                      std::int32_t versionSize) {
  const std::int32_t result = session.LoadImage(std::move(source));
  if (result == kMcuLoaded) {
    CopyVersionText(session, version, versionSize);
  }
  return result;
}

// The bytes of a zero-terminated answer field, up to its terminating zero.
template <std::size_t N>
std::string FieldText(const std::array<std::uint8_t, N>& field) {
  return {field.begin(), std::find(field.begin(), field.end(), std::uint8_t{0})};
}

// A query's answer from its result: the value `value()` makes when the command succeeded.
template <typename Value>
auto AnswerOf(std::int32_t result, Value&& value) -> McuAnswer<decltype(value())> {
  if (!CommandSucceeded(result)) {
    return {std::nullopt, result};
  }
  return {value(), result};
}

}  // namespace

// The handlers given to the link capture this, so a Parts must stay at one address, which the
// unique_ptr in Made ensures. The device path is copied here, so each Connect opens the same
// device.
struct UpdateLibrary::Parts {
  explicit Parts(const Options& options)
      : clock(options.clock != nullptr ? *options.clock : SteadyClock()),
        link({.clock = &clock,
              .devicePath =
                  [path = options.devicePath.value_or(BuiltInSerialDevice())] { return path; },
              .onFrame =
                  [this](std::span<const std::uint8_t> raw) { return slots.ReceiveFrame(raw); },
              .onLinkLost = [this] { slots.WakeAll(); }}),
        commands(link, slots, clock),
        session(commands, clock, options.flashSize) {}

  // Declared first because the members below take it while they are constructed. It is not owned:
  // a clock from the options must outlive the parts.
  Clock& clock;
  AnswerSlots slots;
  // Declared after slots and so destroyed before it: the link's destructor joins the receive
  // thread and reports the loss, and both may still call into slots.
  SerialLink link;
  CommandSenders commands;
  UpdateSession session;
};

const char* UpdateLibrary::BuiltInSerialDevice() noexcept { return KMR_MCU_SERIAL_DEVICE; }

UpdateLibrary::UpdateLibrary() noexcept = default;

UpdateLibrary::UpdateLibrary(Options options) noexcept : options_(std::move(options)) {}

// The link disconnects as the parts go; a library never used has nothing to close.
UpdateLibrary::~UpdateLibrary() = default;

UpdateLibrary::Parts& UpdateLibrary::Made() const {
  // Not std::call_once: a making that throws must leave the next call free to try again,
  // which a pthread_once underneath does not promise.
  const std::lock_guard lock(madeMutex_);
  // Parts are not replaced here once made, so the returned reference stays good after the mutex is
  // released.
  if (!parts_) {
    parts_ = std::make_unique<Parts>(options_);
  }
  return *parts_;
}

// Answers from the options alone, so asking for the path does not build the parts.
std::string UpdateLibrary::DevicePath() const {
  return options_.devicePath.value_or(BuiltInSerialDevice());
}

std::int32_t UpdateLibrary::Connect() noexcept {
  return Guarded(std::int32_t{kMcuConnectNoThread}, [this] { return Made().link.Connect(); });
}

void UpdateLibrary::Disconnect() noexcept {
  Guarded(0, [this] {
    Parts& parts = Made();
    parts.link.Disconnect();
    // The image goes only after the link is closed, and a later update needs a fresh load; Connect
    // by itself leaves a loaded image alone.
    parts.session.FreeImage();
    return 0;
  });
}

std::int32_t UpdateLibrary::LoadBinFile(const char* path, char* version,
                                        std::int32_t versionSize) noexcept {
  return Guarded(std::int32_t{kMcuLoadOutOfMemory},
                 [&] { return LoadInto(Made().session, path, version, versionSize); });
}

std::int32_t UpdateLibrary::LoadBinFileW(const char16_t* path, char16_t* version,
                                         std::int32_t versionSize) noexcept {
  return Guarded(std::int32_t{kMcuLoadOutOfMemory}, [&]() -> std::int32_t {
    if (path == nullptr) {
      return kMcuLoadCannotOpen;
    }
    const std::optional<std::string> utf8Path = Utf16ToUtf8(path);
    // A name that does not convert gives the same result as a null one.
    if (!utf8Path) {
      return kMcuLoadCannotOpen;
    }
    return LoadInto(Made().session, utf8Path->c_str(), version, versionSize);
  });
}

ImageFile UpdateLibrary::ReadImageFile(const char* path, std::uint32_t largest) noexcept {
  return Guarded(ImageFile{kMcuLoadOutOfMemory, 0, std::nullopt, nullptr},
                 [&] { return mcu::ReadImageFile(path, largest); });
}

std::int32_t UpdateLibrary::LoadImage(std::shared_ptr<const HeldImage> image, char* version,
                                      std::int32_t versionSize) noexcept {
  return Guarded(std::int32_t{kMcuLoadOutOfMemory},
                 [&] { return LoadInto(Made().session, std::move(image), version, versionSize); });
}

std::int32_t UpdateLibrary::LoadImage(std::span<const std::uint8_t> bytes, char* version,
                                      std::int32_t versionSize) noexcept {
  return Guarded(std::int32_t{kMcuLoadOutOfMemory},
                 [&] { return LoadInto(Made().session, bytes, version, versionSize); });
}

std::int32_t UpdateLibrary::EnterUpdateMode() noexcept {
  return Guarded(std::int32_t{kMcuEnterModeQueryFailed},
                 [this] { return Made().session.EnterUpdateMode(); });
}

std::int32_t UpdateLibrary::EraseFlash() noexcept {
  return Guarded(std::int32_t{kMcuEnterEraseFailed},
                 [this] { return Made().session.EraseFlash(); });
}

std::int32_t UpdateLibrary::SwitchToUpdateMode() noexcept {
  return Guarded(std::int32_t{kMcuEnterModeQueryFailed},
                 [this] { return Made().session.SwitchToUpdateMode(); });
}

std::int32_t UpdateLibrary::CompareBlock(std::uint32_t block) noexcept {
  return Guarded(std::int32_t{kMcuBlockReadBackFailed}, [&]() -> std::int32_t {
    const std::uint64_t offset = kApplicationOffset + std::uint64_t{block} * kBlockLength;
    if (offset > kLargestFlash) {
      return kMcuBlockNothingLeft;
    }
    return Made().session.CompareBlock(static_cast<std::uint32_t>(offset));
  });
}

void UpdateLibrary::RequestStop() noexcept {
  // Made releases its mutex before returning, so this reaches the session even while another
  // thread is inside a long call. The 0 only gives Guarded something to return.
  Guarded(0, [this] {
    Made().session.RequestStop();
    return 0;
  });
}

std::int32_t UpdateLibrary::LastCommandResult() const noexcept {
  return Guarded(std::int32_t{0}, [this] { return Made().session.LastCommandResult(); });
}

std::int32_t UpdateLibrary::EnterUpdateModeAndEraseFlash() noexcept {
  return Guarded(std::int32_t{kMcuEnterModeQueryFailed},
                 [this] { return Made().session.EnterUpdateModeAndEraseFlash(); });
}

// Begins the write pass that DoUpdate advances block by block and IsUpdateFinish reports on;
// CheckStart, DoCheck and IsCheckFinish do the same for verifying.
std::int32_t UpdateLibrary::Start() noexcept {
  return Guarded(std::int32_t{kMcuPassNoApplicationArea},
                 [this] { return Made().session.StartWritePass(); });
}

std::int32_t UpdateLibrary::DoUpdate() noexcept {
  return Guarded(std::int32_t{kMcuBlockRefused},
                 [this] { return Made().session.WriteNextBlock(); });
}

std::int32_t UpdateLibrary::IsUpdateFinish(int* percent) noexcept {
  // Falls back to "in progress", so that an exception is not taken for a finished pass.
  return Guarded(std::int32_t{kMcuPassInProgress},
                 [&] { return Made().session.WritePassFinished(percent); });
}

std::int32_t UpdateLibrary::CheckStart() noexcept {
  return Guarded(std::int32_t{kMcuPassNoApplicationArea},
                 [this] { return Made().session.StartVerifyPass(); });
}

std::int32_t UpdateLibrary::DoCheck() noexcept {
  return Guarded(std::int32_t{kMcuBlockReadBackFailed},
                 [this] { return Made().session.VerifyNextBlock(); });
}

std::int32_t UpdateLibrary::IsCheckFinish(int* percent) noexcept {
  return Guarded(std::int32_t{kMcuPassInProgress},
                 [&] { return Made().session.VerifyPassFinished(percent); });
}

std::int32_t UpdateLibrary::Finish() noexcept {
  return Guarded(std::int32_t{kMcuFinishCommandFailed}, [this] { return Made().session.Finish(); });
}

std::int32_t UpdateLibrary::Reboot() noexcept {
  return Guarded(std::int32_t{kMcuRebootRefused}, [this] { return Made().session.Reboot(); });
}

int UpdateLibrary::LastOpenError() const noexcept {
  return Guarded(0, [this] { return Made().link.LastOpenError(); });
}

std::optional<int> UpdateLibrary::HangUpError() const noexcept {
  return Guarded(std::optional<int>(), [this] { return Made().link.HangUpError(); });
}

McuInformation UpdateLibrary::QueryMcuInformation() noexcept {
  return Guarded(McuInformation{}, [this] {
    CommandSenders& commands = Made().commands;
    McuInformation information;
    std::int32_t mode = 0;
    const std::int32_t modeResult = commands.CmdQueryMode(&mode);
    information.mode = AnswerOf(modeResult, [&] { return mode; });
    if (!information.mode.value) {
      return information;
    }
    DeviceInfoFields fields;
    const std::int32_t deviceInfoResult = commands.CmdQueryDeviceInfo(fields);
    information.deviceInfo = AnswerOf(deviceInfoResult, [&] {
      return std::array<std::string, 5>{FieldText(fields.field1), FieldText(fields.field2),
                                        FieldText(fields.field3), FieldText(fields.field4),
                                        FieldText(fields.field5)};
    });
    DeviceTextBuffer text{};
    const std::int32_t deviceTextResult = commands.CmdQueryDeviceText(text.data());
    information.deviceText = AnswerOf(deviceTextResult, [&] { return FieldText(text); });
    std::uint8_t finishState = 0;
    const std::int32_t finishStateResult = commands.CmdQueryFinishState(&finishState);
    information.finishState = AnswerOf(finishStateResult, [&] { return finishState; });
    return information;
  });
}

}  // namespace kmr4150::mcu
