#include "UpdateLibrary.h"

namespace kmr4150::mcu {

UpdateLibrary::UpdateLibrary()
    : link_([this](std::span<const std::uint8_t> raw) { return slots_.ReceiveFrame(raw); }),
      commands_(link_, slots_),
      session_(commands_) {}

void UpdateLibrary::Disconnect() {
  link_.Disconnect();
  session_.FreeImage();
}

UpdateLibrary& TheUpdateLibrary() {
  static UpdateLibrary library;
  return library;
}

}  // namespace kmr4150::mcu
