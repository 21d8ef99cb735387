// Writing a whole buffer to a descriptor that may take it in parts or make us wait.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace kmr4150::files {

// Writes everything, waiting for a slow reader (a FIFO, a terminal, a pipe in non-blocking
// mode) at most timeout between two steps of progress. nullopt when written; otherwise the
// system's reason, or that the reader stalled.
std::optional<std::string> WriteAll(int fd, std::string_view content,
                                    std::chrono::milliseconds timeout);

}  // namespace kmr4150::files
