// A detached minisign signature file (minisign -S -m FILE writes FILE.minisig), four lines (what
// follows them is not read, as minisign does not):
//   untrusted comment: <anything>
//   base64 of the algorithm (2 bytes), the signing key's id (8) and the signature (64)
//   trusted comment: <text>
//   base64 of the global signature (64): over the signature and the trusted comment's text
// The algorithm "ED" (minisign 0.11's default) signs the file's BLAKE2b-512 hash, the legacy
// "Ed" the file itself.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "mcu_update_cli/MinisignText.h"

namespace kmr4150::updater {

enum class SignatureForm { kPrehashed, kLegacy };

struct MinisignSignature {
  SignatureForm form = SignatureForm::kPrehashed;
  KeyId keyId{};
  std::array<std::uint8_t, 64> signature{};
  std::string trustedComment;
  std::array<std::uint8_t, 64> globalSignature{};
};

// Larger files are refused unread. minisign reads at most the first 9406 bytes of one (a trusted
// comment of up to 8173 bytes) and passes over the rest, however long.
inline constexpr std::size_t kSignatureFileLimit = 65536;

// The signature, or why the text is none ("it ends after line 2").
std::variant<MinisignSignature, std::string> ParseSignature(std::string_view text);

}  // namespace kmr4150::updater
