#include "mcu_update_cli/MinisignSignature.h"

#include <algorithm>

namespace kmr4150::updater {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

}  // namespace

std::variant<MinisignSignature, std::string> ParseSignature(std::string_view text) {
  const auto lines = TextLines(text);
  if (!lines) return std::string("it holds a zero byte or a stray carriage return");
  if (lines->size() < 4) return "it ends after line " + std::to_string(lines->size()) + " of 4";
  if (lines->size() > 4) return std::string("it has more than 4 lines");
  const std::vector<std::string_view>& line = *lines;
  if (!line[0].starts_with(kUntrustedPrefix)) {
    return std::string("its first line is no \"untrusted comment: \" line");
  }
  std::array<std::uint8_t, 74> bytes{};
  if (!DecodeBase64(line[1], bytes)) {
    return std::string("its second line is no base64 signature of 74 bytes");
  }
  MinisignSignature signature;
  if (bytes[0] == 'E' && bytes[1] == 'D') {
    signature.form = SignatureForm::kPrehashed;
  } else if (bytes[0] == 'E' && bytes[1] == 'd') {
    signature.form = SignatureForm::kLegacy;
  } else {
    return std::string("its signature is of neither algorithm ED nor Ed");
  }
  std::copy_n(bytes.begin() + 2, signature.keyId.size(), signature.keyId.begin());
  std::copy_n(bytes.begin() + 2 + signature.keyId.size(), signature.signature.size(),
              signature.signature.begin());
  if (!line[2].starts_with(kTrustedPrefix)) {
    return std::string("its third line is no \"trusted comment: \" line");
  }
  signature.trustedComment = line[2].substr(kTrustedPrefix.size());
  if (!DecodeBase64(line[3], signature.globalSignature)) {
    return std::string("its fourth line is no base64 global signature of 64 bytes");
  }
  return signature;
}

}  // namespace kmr4150::updater
