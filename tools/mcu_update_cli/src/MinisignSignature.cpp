#include "mcu_update_cli/MinisignSignature.h"

#include <algorithm>

namespace kmr4150::updater {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
// The buffers minisign reads the comment lines into.
constexpr std::size_t kCommentBuffer = 1024;
constexpr std::size_t kTrustedCommentBuffer = 8192;
constexpr std::size_t kSignatureBytes = 74;  // algorithm, key id, signature

}  // namespace

std::variant<MinisignSignature, std::string> ParseSignature(std::string_view text) {
  MinisignLines lines(text);
  const auto untrusted = lines.Next(kCommentBuffer);
  if (!untrusted) return std::string("it is empty");
  if (!IsWholeLine(*untrusted)) {
    return std::string(
        "its first line is longer than 1022 bytes, holds a zero byte or ends the file");
  }
  if (!LineText(*untrusted).starts_with(kUntrustedPrefix)) {
    return std::string("its first line is no \"untrusted comment: \" line");
  }
  const auto signatureLine = lines.Next(Base64LineBuffer(kSignatureBytes));
  if (!signatureLine) return std::string("it ends after line 1 of 4");
  std::array<std::uint8_t, kSignatureBytes> bytes{};
  if (!IsWholeLine(*signatureLine) || !DecodeBase64(LineText(*signatureLine), bytes)) {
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
  const auto trusted = lines.Next(kTrustedCommentBuffer);
  if (!trusted) return std::string("it ends after line 2 of 4");
  if (!trusted->starts_with(kTrustedPrefix)) {
    return std::string("its third line is no \"trusted comment: \" line");
  }
  if (!IsWholeLine(*trusted)) {
    return std::string(
        "its trusted comment is longer than 8173 bytes, holds a zero byte or ends the file");
  }
  signature.trustedComment = LineText(trusted->substr(kTrustedPrefix.size()));
  const auto global = lines.Next(Base64LineBuffer(signature.globalSignature.size()));
  if (!global) return std::string("it ends after line 3 of 4");
  if (!DecodeBase64(LineText(*global), signature.globalSignature)) {
    return std::string("its fourth line is no base64 global signature of 64 bytes");
  }
  return signature;
}

}  // namespace kmr4150::updater
