#include "UpdateLibrary.h"

#include "LibraryOverrides.h"

namespace kmr4150::mcu {

UpdateLibrary::UpdateLibrary()
    : link_({.clock = &OverridableClock(),
             .devicePath = [] { return SerialDevicePath(); },
             .onFrame =
                 [this](std::span<const std::uint8_t> raw) { return slots_.ReceiveFrame(raw); },
             .onLinkLost = [this] { slots_.WakeAll(); }}),
      commands_(link_, slots_, OverridableClock()),
      session_(commands_, OverridableClock()) {}

void UpdateLibrary::Disconnect() {
  link_.Disconnect();
  session_.FreeImage();
}

UpdateLibrary& TheUpdateLibrary() {
  static UpdateLibrary library;
  return library;
}

}  // namespace kmr4150::mcu
