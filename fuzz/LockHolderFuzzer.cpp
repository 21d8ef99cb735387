// Any content of a lock file as a waiter reads it for its holder: it names a holder only from
// one complete record, and a holder it names writes back to the same record.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "files/LockHolder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kmr4150::files;
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  const auto holder = ParseLockHolder(content);
  if (!holder) return 0;
  if (holder->program.empty() || holder->pid <= 0) std::abort();
  if (LockHolderRecord(holder->program, holder->pid) != content) std::abort();
  return 0;
}
