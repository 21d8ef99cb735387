#pragma once

// A minisign key pair made in the test through libsodium, writing the files minisign writes:
// the public key file and detached signatures in both forms, each part of which a test may
// spoil.

#include <sodium.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kmr4150::mcu::test {

inline std::string Base64(std::span<const std::uint8_t> bytes) {
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating zero
  return text;
}

class MinisignTestKey {
 public:
  enum class Form { kPrehashed, kLegacy };

  MinisignTestKey() {
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(public_.data(), secret_.data());
    randombytes_buf(id_.data(), id_.size());
  }

  // Another key pair under this one's id.
  MinisignTestKey SameIdOtherKey() const {
    MinisignTestKey other;
    other.id_ = id_;
    return other;
  }

  // "EA30324DF6B1952A", as minisign prints an id.
  std::string IdText() const {
    std::string text;
    for (auto byte = id_.rbegin(); byte != id_.rend(); ++byte) {
      constexpr char kHex[] = "0123456789ABCDEF";
      text += kHex[*byte >> 4];
      text += kHex[*byte & 15];
    }
    // As minisign writes it: without leading zeros.
    const std::size_t first = text.find_first_not_of('0');
    return first == std::string::npos ? "0" : text.substr(first);
  }

  std::string PublicKeyFile() const {
    std::vector<std::uint8_t> bytes{'E', 'd'};
    bytes.insert(bytes.end(), id_.begin(), id_.end());
    bytes.insert(bytes.end(), public_.begin(), public_.end());
    return "untrusted comment: minisign public key " + IdText() + "\n" + Base64(bytes) + "\n";
  }

  // The parts of a signature file, for a test to change before it writes them.
  struct Signature {
    std::vector<std::uint8_t> signatureLine;  // algorithm, key id, signature
    std::string trustedComment;
    std::array<std::uint8_t, crypto_sign_BYTES> global{};

    std::string File() const {
      return "untrusted comment: signature from minisign secret key\n" + Base64(signatureLine) +
             "\ntrusted comment: " + trustedComment + "\n" + Base64(global) + "\n";
    }
  };

  Signature Sign(std::span<const std::uint8_t> data, Form form = Form::kPrehashed,
                 const std::string& trustedComment = "timestamp:1797307226\tfile:fw.bin") const {
    std::vector<std::uint8_t> message(data.begin(), data.end());
    if (form == Form::kPrehashed) {
      message.resize(crypto_generichash_BYTES_MAX);
      crypto_generichash(message.data(), message.size(), data.data(), data.size(), nullptr, 0);
    }
    std::array<std::uint8_t, crypto_sign_BYTES> signature{};
    crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(), secret_.data());
    Signature file;
    file.signatureLine = {'E', static_cast<std::uint8_t>(form == Form::kPrehashed ? 'D' : 'd')};
    file.signatureLine.insert(file.signatureLine.end(), id_.begin(), id_.end());
    file.signatureLine.insert(file.signatureLine.end(), signature.begin(), signature.end());
    file.trustedComment = trustedComment;
    std::vector<std::uint8_t> global(signature.begin(), signature.end());
    global.insert(global.end(), trustedComment.begin(), trustedComment.end());
    crypto_sign_detached(file.global.data(), nullptr, global.data(), global.size(), secret_.data());
    return file;
  }

 private:
  std::array<std::uint8_t, 8> id_{};
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> public_{};
  std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> secret_{};
};

}  // namespace kmr4150::mcu::test
