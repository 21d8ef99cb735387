// Arbitrary files as the simulated MCU's flash file: what it takes is no larger than the
// flash, and a state it finds comes back unchanged through a save and a new start.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mcu_sim/FlashFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kmr4150::mcusim;
  constexpr std::size_t kFlashSize = 0x10000;
  static const std::string path = "/tmp/kmr_fuzz_sim_flash_" + std::to_string(getpid()) + ".bin";
  if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, out);
    std::fclose(out);
  }
  const FlashFileStart start = OpenFlashFile(path, kFlashSize);
  if (!start.refusal.empty()) {
    if (size <= kFlashSize) std::abort();  // any flash that fits is taken
    return 0;
  }
  if (start.contents.size() > kFlashSize) std::abort();
  const McuFlashState state = StartStateOf(start.contents, start.state);
  if (WriteFlashFile(path, start.contents, state)) std::abort();
  const FlashFileStart again = OpenFlashFile(path, kFlashSize);
  if (again.contents != start.contents || again.state != state) std::abort();
  return 0;
}
