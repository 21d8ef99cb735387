#pragma once

#include <ostream>

namespace kmr4150::updater {

// Flushes and closes standard output, so that what the updater wrote there is known to have
// reached it. Returns `status` when it did; otherwise says why on `err`, with the status the
// run would have had, and returns kExitOutputFailed.
int CloseStandardOutput(int status, std::ostream& err);

}  // namespace kmr4150::updater
