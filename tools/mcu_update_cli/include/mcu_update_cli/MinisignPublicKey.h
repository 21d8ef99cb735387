// A minisign public key file (minisign -G writes it): a comment line ("untrusted comment: ...",
// which minisign does not look at), then in base64 the algorithm "Ed", the key's 8-byte id and
// its 32-byte Ed25519 public key; what follows is not read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "mcu_update_cli/MinisignText.h"

namespace kmr4150::updater {

struct MinisignPublicKey {
  KeyId id{};
  std::array<std::uint8_t, 32> key{};
};

// Larger files are refused unread; minisign reads at most the first 1081 bytes of one.
inline constexpr std::size_t kPublicKeyFileLimit = 65536;

// The key, or why the text is none ("the second line is no base64 key of 42 bytes").
std::variant<MinisignPublicKey, std::string> ParsePublicKey(std::string_view text);

}  // namespace kmr4150::updater
