#include "BoardWrites.h"

#include <iostream>

#include "CallGroup.h"

namespace kmr4150 {

BoardWrites::BoardWrites(std::chrono::milliseconds timeout) : timeout_(timeout) {}

bool BoardWrites::Run(const std::function<void()>& writes) const {
  const settings::BoardLock lock(timeout_, [] {
    std::cerr << "KMR4150_Utility: waiting for the board lock " << settings::BoardLock::Path()
              << ", which another program holds while it changes the board's settings\n";
  });
  if (!lock.Held()) {
    std::cerr << "KMR4150_Utility: " << lock.Reason() << "; nothing was written\n";
    return false;
  }
  writes();
  return true;
}

bool BoardWrites::Succeeded(const std::function<bool()>& write) const {
  bool succeeded = false;
  Run([&] { succeeded = write(); });
  return succeeded;
}

bool BoardWrites::WriteCodes(const settings::Setting& member,
                             std::initializer_list<std::int32_t> codes) const {
  return Succeeded([&] { return settings::WriteCodes(member, codes).Succeeded(); });
}

}  // namespace kmr4150
