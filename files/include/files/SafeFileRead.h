// Reading what decides what is trusted, such as a public key: only when the file and every folder
// on its path can be changed by no one but root and the user this process runs as, as sshd's
// StrictModes asks of authorized_keys. A folder that others may write counts as safe only when
// it is root's and sticky, as /tmp is: there no one can replace another's entry.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "files/RegularFileRead.h"

namespace kmr4150::files {

// As ReadRegularFile, through the folders of the path with its links resolved, each opened from
// the one above it and checked on its descriptor, so that what is checked is what is read. Also
// refused when the file or a folder is not safe; the reason then names it ("/etc/keys is
// writable by group and others (...)").
FileRead ReadSafeFile(const std::string& path, std::size_t maxBytes);

struct FolderList {
  FileRead::Status status = FileRead::Status::kRefused;
  std::vector<std::string> names;  // sorted, without "." and ".."
  std::string reason;              // as FileRead's

  bool Read() const { return status == FileRead::Status::kRead; }
};

// The names in the folder `path`, checked as ReadSafeFile checks a file's folders.
FolderList ListSafeFolder(const std::string& path);

}  // namespace kmr4150::files
