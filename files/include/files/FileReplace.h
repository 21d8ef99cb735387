// Writing a whole file so that a reader sees the old content or the new, never half of it.
//
// A regular file, or a new one, is replaced through a temporary created exclusively in the
// same folder and renamed over it; a link to a regular file replaces the file it names, never
// the link. The replacement keeps the owner, group and permissions of the file it replaces; a
// file that this user may not write (as the shell's > would refuse it), or whose owner or group
// the process cannot keep, is refused instead. A regular file that this process already holds
// open for writing (/dev/stdout, /dev/fd/N, /proc/self/fd/N, or a link to the file a
// redirection opened) is written through that descriptor, at its offset or appending as it was
// opened. A FIFO, a terminal or another device is written through as it is. Anything else (a
// folder, a socket, a link to nothing) is refused, and so is a path through a link that another
// user left in a sticky, world-writable folder (files/LinkFollowing.h).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace kmr4150::files {

// How long a FIFO or a terminal may keep a write waiting, with no reader or a stalled one.
inline constexpr std::chrono::milliseconds kWriteThroughTimeout{10'000};

// nullopt when written; otherwise the reason, e.g. "is a directory", "no program reads the
// FIFO", "cannot create a file in the folder /var/lib/x: Permission denied".
std::optional<std::string> WriteFile(
    const std::string& path, std::string_view content,
    std::chrono::milliseconds writeThroughTimeout = kWriteThroughTimeout);

// Whether WriteFile could replace path later: a regular file this user may write or nothing
// yet, in a folder where a temporary can be made that keeps the file's owner. nullopt when it
// could; otherwise the reason. For programs that must refuse at start a file they could only fail
// to write at the end.
std::optional<std::string> CheckReplaceable(const std::string& path);

}  // namespace kmr4150::files
