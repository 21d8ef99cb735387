// Writing a whole file so that a reader sees the old content or the new, never half of it.
//
// A regular file, or a new one, is replaced through a temporary created exclusively in the
// same folder and renamed over it; a link to a regular file replaces the file it names, never
// the link. A FIFO, a terminal or another device is written through as it is. Anything else
// (a folder, a socket, a link to nothing) is refused.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace kmr4150::files {

// How long a FIFO or a terminal may keep a write waiting, with no reader or a stalled one.
inline constexpr std::chrono::milliseconds kWriteThroughTimeout{10'000};

// nullopt when written; otherwise the reason, e.g. "No such file or directory",
// "is a directory", "no program reads the FIFO".
std::optional<std::string> WriteFile(
    const std::string& path, std::string_view content,
    std::chrono::milliseconds writeThroughTimeout = kWriteThroughTimeout);

// Whether WriteFile could replace path later: a regular file or nothing yet, in a folder where
// a temporary can be made. nullopt when it could; otherwise the reason. For programs that must
// refuse at start a file they could only fail to write at the end.
std::optional<std::string> CheckReplaceable(const std::string& path);

}  // namespace kmr4150::files
