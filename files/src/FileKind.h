// What a path is when it is not the regular file that was asked for, in words for a message.
#pragma once

#include <sys/stat.h>

#include <string>

namespace kmr4150::files {

inline std::string WhatIsNotRegular(mode_t mode) {
  if (S_ISDIR(mode)) return "is a directory";
  if (S_ISFIFO(mode)) return "is a FIFO, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
  if (S_ISSOCK(mode)) return "is a socket, not a regular file";
  return "is not a regular file";
}

}  // namespace kmr4150::files
