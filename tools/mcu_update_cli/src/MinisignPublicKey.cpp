#include "mcu_update_cli/MinisignPublicKey.h"

#include <algorithm>

namespace kmr4150::updater {
namespace {

// minisign reads the comment line into a buffer of this size and does not look at it.
constexpr std::size_t kCommentBuffer = 1024;
constexpr std::size_t kKeyBytes = 42;

}  // namespace

std::variant<MinisignPublicKey, std::string> ParsePublicKey(std::string_view text) {
  MinisignLines lines(text);
  if (!lines.Next(kCommentBuffer)) return std::string("it is empty");
  const auto keyLine = lines.Next(Base64LineBuffer(kKeyBytes));
  if (!keyLine) return std::string("it ends after its comment line");
  std::array<std::uint8_t, kKeyBytes> bytes{};
  if (!DecodeBase64(LineText(*keyLine), bytes)) {
    return std::string("its second line is no base64 key of 42 bytes");
  }
  if (bytes[0] != 'E' || bytes[1] != 'd') {
    return std::string("its key is not of the algorithm Ed (Ed25519)");
  }
  MinisignPublicKey key;
  std::copy_n(bytes.begin() + 2, key.id.size(), key.id.begin());
  std::copy_n(bytes.begin() + 2 + key.id.size(), key.key.size(), key.key.begin());
  return key;
}

}  // namespace kmr4150::updater
