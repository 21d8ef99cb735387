#include "BiosVersion.h"

#include <cstring>

#include "KMR4150.h"

namespace kmr4150 {

std::optional<QString> ReadBiosVersion() {
  constexpr int kBufferSize = 32;
  char buffer[kBufferSize] = {};
  if (Get_BIOS_Version(buffer, kBufferSize) == 0) return std::nullopt;
  return QString::fromLocal8Bit(buffer, static_cast<qsizetype>(strnlen(buffer, sizeof buffer)));
}

}  // namespace kmr4150
