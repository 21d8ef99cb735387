// The board's live readings, read once: the connection, then every value kmr4150-status
// reports, in report order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "status_cli/LastUpdate.h"
#include "status_cli/Reading.h"

namespace kmr4150::status {

struct BoardStatus {
  bool connected = false;
  std::string connectFailure;  // why not, when not connected
  // When the board answered, in seconds since the epoch; 0 when not connected.
  std::int64_t readTime = 0;
  std::vector<Reading> readings;
  // The device functions that failed, in call order; their readings are failed.
  std::vector<std::string> failedCalls;
  // Not the board's: the vehicle's update history.
  LastUpdate lastUpdate;
};

// Connects, reads and disconnects. It changes nothing on the board, so it takes no board lock:
// the lock keeps two writers from interleaving the read, change and write of one setter's
// group, and a reading between their calls sees one value or the other, as the pages' live
// refresh does.
BoardStatus ReadBoardStatus();

}  // namespace kmr4150::status
