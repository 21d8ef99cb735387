// Who holds a lock, as its holder writes it into the lock file when it takes the lock: one
// line "PROGRAM PID\n". A waiter that is refused names the holder from it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kmr4150::files {

struct LockHolder {
  std::string program;  // printable, without spaces
  long pid = 0;

  bool operator==(const LockHolder&) const = default;
};

// The longest record a lock file is read for; anything longer is no record.
inline constexpr std::size_t kMaxLockHolderRecord = 96;

// The record of a holder: the program's name with anything unprintable or blank as '_',
// cut to fit the record.
std::string LockHolderRecord(std::string_view program, long pid);
// The holder a lock file's content names, or nothing when it is no complete record (a file
// still being written, emptied by its last holder, or anything else).
std::optional<LockHolder> ParseLockHolder(std::string_view content);
// The holder as a message names it: "kmr4150-settings, process 412", or "another program"
// when the lock file does not tell.
std::string HolderText(const std::optional<LockHolder>& holder);

}  // namespace kmr4150::files
