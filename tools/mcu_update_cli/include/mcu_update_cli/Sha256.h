#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace kmr4150::updater {

// SHA-256 (FIPS 180-4), so that a report names its image the way sha256sum does.
class Sha256 {
 public:
  Sha256();
  void Add(std::span<const std::uint8_t> bytes);
  // The digest in lower-case hexadecimal; the hash is spent afterwards.
  std::string HexDigest();

 private:
  void Compress(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> pending_{};
  std::size_t pendingLength_ = 0;
  std::uint64_t length_ = 0;  // bytes added
};

}  // namespace kmr4150::updater
