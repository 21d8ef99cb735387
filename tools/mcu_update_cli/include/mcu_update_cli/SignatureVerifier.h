// Checks a minisign signature of an image against trusted keys, through libsodium.
#pragma once

#include <cstdint>
#include <span>

#include "mcu_update_cli/MinisignPublicKey.h"
#include "mcu_update_cli/MinisignSignature.h"

namespace kmr4150::updater {

enum class SignatureVerdict {
  kVerified,         // by the trusted key of the signature's key id, trusted comment included
  kUnknownKey,       // no trusted key has the signature's key id
  kImageMismatch,    // the signature is not of these bytes (or not of that key)
  kCommentMismatch,  // the global signature is not of the signature and its trusted comment
  kNoCryptography,   // libsodium could not be started
};

SignatureVerdict VerifySignature(std::span<const std::uint8_t> image,
                                 const MinisignSignature& signature,
                                 std::span<const MinisignPublicKey> trusted);

}  // namespace kmr4150::updater
