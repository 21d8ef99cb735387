// Arbitrary image files through the loader (from the file and from memory) and the preparation
// of both passes, and arbitrary UTF-16 names through the conversion of the wide loader. The
// first byte chooses whether the rest lands at the start of the file or at the version text
// (offset 0xFFE0), so that short inputs reach the version and the application area too.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AnswerSlots.h"
#include "Clock.h"
#include "CommandSenders.h"
#include "SerialLink.h"
#include "UpdateSession.h"
#include "Utf16FileName.h"

namespace {

struct Library {
  kmr4150::mcu::AnswerSlots slots;
  kmr4150::mcu::SerialLink link{{.clock = &kmr4150::mcu::SteadyClock(),
                                 .devicePath = [] { return std::string("/nonexistent/tty"); },
                                 .onFrame = [](std::span<const std::uint8_t>) { return 1; }}};
  kmr4150::mcu::CommandSenders commands{link, slots, kmr4150::mcu::SteadyClock()};
  kmr4150::mcu::UpdateSession session{commands, kmr4150::mcu::SteadyClock()};
  std::string path = "/tmp/kmr_fuzz_image_" + std::to_string(getpid()) + ".bin";
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Library library;
  if (size == 0) return 0;
  std::vector<std::uint8_t> file;
  if ((data[0] & 1) != 0) file.resize(0xFFE0, 0);
  file.insert(file.end(), data + 1, data + size);
  if (std::FILE* out = std::fopen(library.path.c_str(), "wb")) {
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
  }
  const std::int32_t result = library.session.LoadImage(library.path.c_str());
  if (result != kMcuLoaded && result != kMcuLoadEmptyFile) std::abort();
  const auto version = library.session.VersionText();
  if (result == kMcuLoaded && version.has_value() != (file.size() > 0xFFE8)) std::abort();
  if (result == kMcuLoaded && version &&
      std::memcmp(version->data(), file.data() + 0xFFE0, version->size()) != 0) {
    std::abort();
  }
  const bool hasApplication = file.size() > 0x10000;
  if (result == kMcuLoaded && (library.session.StartWritePass() == 1) != hasApplication) {
    std::abort();
  }
  // The same bytes from memory load the same.
  if (library.session.LoadImage(std::span<const std::uint8_t>(file)) != result ||
      library.session.VersionText() != version) {
    std::abort();
  }
  int percent = -1;
  library.session.WritePassFinished(&percent);
  if (percent < 0 || percent > 100) std::abort();

  std::vector<char16_t> name(size / 2 + 1, 0);
  std::memcpy(name.data(), data, size / 2 * 2);
  kmr4150::mcu::Utf16ToUtf8(name.data());
  return 0;
}
