// A program on the simulated board, as kmr4150-status is one: it reads from the board, says
// "ready", and ends by returning from main as soon as a line comes on its standard input.
#include <cstdint>
#include <cstdio>

#include "KMR4150.h"

int main() {
  std::int32_t millivolts = 0;
  // A getter before the end, so that the board's tables are in use when the program ends.
  if (Connect() != 1 || GetBackupBatteryVoltage(&millivolts) != 1) return 3;
  std::puts("ready");
  std::fflush(stdout);
  char line[16];
  return std::fgets(line, sizeof line, stdin) != nullptr ? 0 : 4;
}
