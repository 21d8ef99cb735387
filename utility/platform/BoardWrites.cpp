#include "BoardWrites.h"

#include <iostream>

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

}  // namespace kmr4150
