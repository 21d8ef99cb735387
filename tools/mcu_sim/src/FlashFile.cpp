/*
 * Keeps a simulated flash in an ordinary file: the cells first, then a fixed-size trailer with the
 * mode and the finish state. Opening checks that the file can be read and replaced, then splits
 * off the trailer; writing appends a new one. A file without a trailer is taken as bare cells, and
 * its start state is then judged from their contents.
 */
#include "mcu_sim/FlashFile.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "files/FileReplace.h"
#include "files/RegularFileRead.h"

namespace kmr4150::mcusim {
namespace {

// The trailer: its mark, its layout's number, the mode, the finish state, then zeros.
constexpr std::string_view kStateMark = "KMRSIMST";
constexpr std::uint8_t kStateLayout = 1;

// Bytes 0 to 7 hold the mark, 8 the layout, 9 the mode and 10 the finish flag. TrailerOf reads the
// same offsets, so the two must change together.
std::array<std::uint8_t, kFlashStateSize> StateTrailer(const McuFlashState& state) {
  std::array<std::uint8_t, kFlashStateSize> trailer{};
  std::copy(kStateMark.begin(), kStateMark.end(), trailer.begin());
  trailer[8] = kStateLayout;
  trailer[9] = static_cast<std::uint8_t>(state.mode);
  trailer[10] = state.finished ? 1 : 0;
  return trailer;
}

// The state in the last kFlashStateSize bytes of `file`, when they are a trailer.
std::optional<McuFlashState> TrailerOf(std::string_view file) {
  if (file.size() < kFlashStateSize) return std::nullopt;
  const std::string_view trailer = file.substr(file.size() - kFlashStateSize);
  const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(trailer[at]); };
  // Values that StateTrailer could not have written disqualify the trailer, and its bytes then
  // count as flash contents. The mode's range is checked before the cast below.
  if (trailer.substr(0, kStateMark.size()) != kStateMark || byte(8) != kStateLayout ||
      byte(9) > static_cast<std::uint8_t>(McuMode::kUpdate) || byte(10) > 1) {
    return std::nullopt;
  }
  return McuFlashState{static_cast<McuMode>(byte(9)), byte(10) == 1};
}

}  // namespace

FlashFileStart OpenFlashFile(const std::string& path, std::size_t flashSize) {
  // The limit leaves room for a full flash and its trailer.
  const files::FileRead read = files::ReadRegularFile(path, flashSize + kFlashStateSize);
  const std::string tooLarge = "is larger than " + std::to_string(flashSize) + " bytes";
  if (read.status == files::FileRead::Status::kRefused) {
    // Over the limit with the trailer, so over the flash whatever its last bytes are.
    return {{}, {}, read.reason.starts_with("is larger than ") ? tooLarge : read.reason};
  }
  if (std::optional<std::string> unwritable = files::CheckReplaceable(path)) {
    return {{}, {}, "cannot be written: " + *unwritable};
  }
  std::string_view flash = read.content;
  const std::optional<McuFlashState> state = TrailerOf(flash);
  if (state) flash.remove_suffix(kFlashStateSize);
  // Catches a file within the read limit that has no trailer yet holds more than the flash.
  if (flash.size() > flashSize) return {{}, {}, tooLarge};
  return {std::vector<std::uint8_t>(flash.begin(), flash.end()), state, {}};
}

std::optional<std::string> WriteFlashFile(const std::string& path,
                                          std::span<const std::uint8_t> contents,
                                          const McuFlashState& state) {
  std::string file(contents.begin(), contents.end());
  const auto trailer = StateTrailer(state);
  file.append(trailer.begin(), trailer.end());
  return files::WriteFile(path, file);
}

// A saved state wins. Otherwise anything but erased cells from the information block on counts as
// a finished application.
McuFlashState StartStateOf(std::span<const std::uint8_t> flash,
                           const std::optional<McuFlashState>& saved) {
  if (saved) return *saved;
  const std::size_t updated = McuStateMachine::kInfoBlockAddress - SimulatedFlash::kBase;
  // The size test comes first because it also keeps the iterator below inside the span when the
  // file ends before the information block.
  const bool blank = flash.size() <= updated ||
                     std::all_of(flash.begin() + static_cast<std::ptrdiff_t>(updated), flash.end(),
                                 [](std::uint8_t cell) { return cell == SimulatedFlash::kErased; });
  return blank ? McuFlashState{McuMode::kUpdate, false}
               : McuFlashState{McuMode::kApplication, true};
}

}  // namespace kmr4150::mcusim
