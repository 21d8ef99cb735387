// Any content of the simulated board's state file through its loader: it is taken or refused
// with a short, printable reason naming what is wrong, and what is taken is written and read
// back to the same settings.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "StateCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kmr4150::board;
  const DecodedState decoded =
      DecodeState(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!decoded.state) {
    if (decoded.error.empty() || decoded.error.size() > 400) std::abort();
    for (const char c : decoded.error) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
    }
    return 0;
  }
  if (!decoded.error.empty()) std::abort();
  const DecodedState again = DecodeState(EncodeState(*decoded.state));
  if (!again.state || !(*again.state == *decoded.state)) std::abort();
  return 0;
}
