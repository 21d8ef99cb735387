#include "BiosVersion.h"

#include "BoardFacts.h"

namespace kmr4150 {

std::optional<QString> ReadBiosVersion() {
  const settings::TextRead bios = settings::ReadBiosVersion();
  if (!bios.outcome.Succeeded()) return std::nullopt;
  return QString::fromLocal8Bit(bios.text);
}

}  // namespace kmr4150
