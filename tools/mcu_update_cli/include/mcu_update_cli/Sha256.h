#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kmr4150::updater {

// The SHA-256 digest of bytes in lower-case hexadecimal, as sha256sum prints it, so that a
// report names its image the way the vehicle's tools do. Computed by libsodium.
std::string Sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace kmr4150::updater
