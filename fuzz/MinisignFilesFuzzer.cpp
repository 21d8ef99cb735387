// Arbitrary minisign signature and public-key files through their readers; a signature that
// reads is checked over the rest of the input as the image, against a key of its own id. The
// first byte chooses the reader.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "mcu_update_cli/MinisignPublicKey.h"
#include "mcu_update_cli/MinisignSignature.h"
#include "mcu_update_cli/SignatureVerifier.h"

using namespace kmr4150::updater;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((data[0] & 1) == 0) {
    const auto key = ParsePublicKey(text);
    if (const auto* parsed = std::get_if<MinisignPublicKey>(&key)) {
      const std::string id = KeyIdText(parsed->id);
      if (id.empty() || id.size() > 16 || (id.size() > 1 && id.front() == '0')) std::abort();
    }
    return 0;
  }
  const auto signature = ParseSignature(text);
  const auto* parsed = std::get_if<MinisignSignature>(&signature);
  if (parsed == nullptr) return 0;
  // minisign keeps of a line what comes before its first CR, LF or zero byte.
  if (parsed->trustedComment.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    std::abort();
  }
  MinisignPublicKey key;
  key.id = parsed->keyId;
  const std::span<const std::uint8_t> image(data + 1, size - 1);
  // A key of zeros never verifies anything real; the point is that the check runs its course.
  if (VerifySignature(image, *parsed, {&key, 1}) == SignatureVerdict::kUnknownKey) std::abort();
  return 0;
}
