#include "BoardFacts.h"

#include <array>
#include <cstring>

#include "DeviceBuffers.h"
#include "DeviceCall.h"
#include "KMR4150.h"

namespace kmr4150::settings {
namespace {

template <class Getter>
TextRead ReadShortText(DeviceCall<Getter> getter) {
  std::array<char, kShortTextBuffer> buffer{};
  TextRead read{getter(buffer.data(), static_cast<std::int32_t>(buffer.size())), {}};
  if (read.outcome.Succeeded())
    read.text.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
  return read;
}

std::optional<std::string> TextOf(const TextRead& read) {
  if (!read.outcome.Succeeded()) return std::nullopt;
  return read.text;
}

template <class Getter>
std::optional<std::int32_t> NumberOf(DeviceCall<Getter> getter) {
  std::int32_t number = 0;
  if (!getter(&number).Succeeded()) return std::nullopt;
  return number;
}

}  // namespace

TextRead ReadBiosVersion() { return ReadShortText(KMR_DEVICE_CALL(Get_BIOS_Version)); }

TextRead ReadImei() { return ReadShortText(KMR_DEVICE_CALL(GetIMEI)); }

BoardFacts ReadBoardFacts() {
  BoardFacts facts;
  facts.biosVersion = TextOf(ReadBiosVersion());
  facts.mcuVersion = NumberOf(KMR_DEVICE_CALL(GetMCUVersion));
  facts.hardwareRevision = NumberOf(KMR_DEVICE_CALL(GetHWVersion));
  facts.imei = TextOf(ReadImei());
  return facts;
}

}  // namespace kmr4150::settings
