#include "BoardFacts.h"

#include <array>
#include <cstring>

#include "KMR4150.h"

namespace kmr4150::settings {
namespace {

constexpr std::size_t kTextBuffer = 32;

std::optional<std::string> TextOf(bool succeeded, const std::array<char, kTextBuffer>& buffer) {
  if (!succeeded) return std::nullopt;
  return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

}  // namespace

BoardFacts ReadBoardFacts() {
  BoardFacts facts;
  std::array<char, kTextBuffer> bios{};
  // The one call whose success is any non-zero byte.
  facts.biosVersion =
      TextOf(Get_BIOS_Version(bios.data(), static_cast<std::int32_t>(bios.size())) != 0, bios);
  std::int32_t number = 0;
  if (GetMCUVersion(&number) == 1) facts.mcuVersion = number;
  if (GetHWVersion(&number) == 1) facts.hardwareRevision = number;
  std::array<char, kTextBuffer> imei{};
  facts.imei = TextOf(GetIMEI(imei.data(), static_cast<std::int32_t>(imei.size())) == 1, imei);
  return facts;
}

}  // namespace kmr4150::settings
