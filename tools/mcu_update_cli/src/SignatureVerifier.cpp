#include "mcu_update_cli/SignatureVerifier.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <vector>

namespace kmr4150::updater {

SignatureVerdict VerifySignature(std::span<const std::uint8_t> image,
                                 const MinisignSignature& signature,
                                 std::span<const MinisignPublicKey> trusted) {
  if (sodium_init() < 0) return SignatureVerdict::kNoCryptography;
  const auto key = std::find_if(trusted.begin(), trusted.end(), [&](const MinisignPublicKey& k) {
    return k.id == signature.keyId;
  });
  if (key == trusted.end()) return SignatureVerdict::kUnknownKey;

  std::span<const std::uint8_t> signedBytes = image;
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
  if (signature.form == SignatureForm::kPrehashed) {
    crypto_generichash(hash.data(), hash.size(), image.data(), image.size(), nullptr, 0);
    signedBytes = hash;
  }
  if (crypto_sign_verify_detached(signature.signature.data(), signedBytes.data(),
                                  signedBytes.size(), key->key.data()) != 0) {
    return SignatureVerdict::kImageMismatch;
  }
  std::vector<std::uint8_t> global(signature.signature.begin(), signature.signature.end());
  global.insert(global.end(), signature.trustedComment.begin(), signature.trustedComment.end());
  if (crypto_sign_verify_detached(signature.globalSignature.data(), global.data(), global.size(),
                                  key->key.data()) != 0) {
    return SignatureVerdict::kCommentMismatch;
  }
  return SignatureVerdict::kVerified;
}

}  // namespace kmr4150::updater
