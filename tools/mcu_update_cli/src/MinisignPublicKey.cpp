#include "mcu_update_cli/MinisignPublicKey.h"

#include <algorithm>

namespace kmr4150::updater {
namespace {

constexpr std::string_view kCommentPrefix = "untrusted comment: ";

}  // namespace

std::variant<MinisignPublicKey, std::string> ParsePublicKey(std::string_view text) {
  const auto lines = TextLines(text);
  if (!lines) return std::string("it holds a zero byte or a stray carriage return");
  if (lines->size() != 2) {
    return "it has " + std::to_string(lines->size()) + " lines, not a comment and a key";
  }
  if (!(*lines)[0].starts_with(kCommentPrefix)) {
    return std::string("its first line is no \"untrusted comment: \" line");
  }
  std::array<std::uint8_t, 42> bytes{};
  if (!DecodeBase64((*lines)[1], bytes)) {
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
