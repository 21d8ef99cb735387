#include "files/FileReplace.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "FileKind.h"
#include "OpenDescriptor.h"
#include "WriteAll.h"
#include "files/LinkFollowing.h"
#include "files/UniqueFd.h"

namespace kmr4150::files {
namespace {

using Reason = std::optional<std::string>;

constexpr const char* kDanglingLink = "is a symbolic link to a file that does not exist";

std::string SystemReason() { return std::strerror(errno); }

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A FIFO, a terminal or another device as it is. Non-blocking, so a FIFO nobody reads is
// refused instead of waited for.
Reason WriteThrough(const std::string& path, std::string_view content,
                    std::chrono::milliseconds timeout) {
  const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.Get() < 0) {
    if (errno == ENXIO) return std::string("no program reads the FIFO");
    return SystemReason();
  }
  struct stat status {};
  if (::fstat(fd.Get(), &status) != 0) return SystemReason();
  // The path may have changed between the look and the open.
  if (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode) || S_ISSOCK(status.st_mode)) {
    return std::string("changed while being written");
  }
  return WriteAll(fd.Get(), content, timeout);
}

std::uint64_t Unpredictable() {
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t value = 0;
  if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != sizeof value) value = 0;
  return value ^ (counter++ * 0x9E3779B97F4A7C15u) ^ static_cast<std::uint64_t>(::getpid());
}

// A name no one else can take: unpredictable and created exclusively, so a planted file or
// link fails the creation instead of being written through.
int CreateTemporary(const std::string& folder, const std::string& name, std::string& tempPath) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = folder + "/." + name + ".tmp-" + std::to_string(Unpredictable());
    const int fd =
        ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Creates the temporary in target's folder; the reason names the folder, which is what lacks
// the permission or the space.
int CreateTemporaryBeside(const std::string& target, std::string& tempPath, Reason& failure) {
  const std::string folder = FolderOf(target);
  const int fd = CreateTemporary(folder, NameOf(target), tempPath);
  if (fd < 0) {
    const std::string why = SystemReason();
    failure = "cannot create a file in the folder " + folder + ": " + why;
  }
  return fd;
}

// What the shell's > would refuse: an existing file this user may not write, even where the
// folder would let it be replaced.
Reason Unwritable(const std::string& target) {
  if (::access(target.c_str(), W_OK) == 0) return std::nullopt;
  if (errno == EACCES) return SystemReason() + ": this user may not write the file";
  return SystemReason();
}

// Gives the temporary the owner, group and permissions of the file it replaces. A file of
// another owner or group that this process cannot give away is refused rather than taken over.
Reason KeepOwnerAndMode(int fd, const struct stat& existing) {
  struct stat made {};
  if (::fstat(fd, &made) != 0) return SystemReason();
  if ((made.st_uid != existing.st_uid || made.st_gid != existing.st_gid) &&
      ::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
    const std::string why = SystemReason();
    return "it belongs to uid " + std::to_string(existing.st_uid) + ", gid " +
           std::to_string(existing.st_gid) + ", which a file this user writes cannot keep (" + why +
           ")";
  }
  // After the owner: changing it clears the set-user-ID and set-group-ID bits.
  if (::fchmod(fd, existing.st_mode & 07777) != 0) return SystemReason();
  return std::nullopt;
}

// Replaces target, a regular file or nothing yet, as a whole; an existing file keeps its owner,
// group and permissions.
Reason Replace(const std::string& target, std::string_view content, const struct stat* existing) {
  if (existing != nullptr) {
    if (Reason refusal = Unwritable(target)) return refusal;
  }
  std::string tempPath;
  Reason failure;
  UniqueFd fd(CreateTemporaryBeside(target, tempPath, failure));
  if (fd.Get() < 0) return failure;
  if (existing != nullptr) failure = KeepOwnerAndMode(fd.Get(), *existing);
  if (!failure) failure = WriteAll(fd.Get(), content, std::chrono::milliseconds(0));
  // On the disk before it takes the name, so a crash leaves the old file or the new one.
  if (!failure && ::fsync(fd.Get()) != 0) failure = SystemReason();
  if (!failure && ::close(fd.Release()) != 0) failure = SystemReason();
  if (!failure && ::rename(tempPath.c_str(), target.c_str()) != 0) failure = SystemReason();
  if (failure) {
    ::unlink(tempPath.c_str());
    return failure;
  }
  // The rename itself on the disk, so that the name does not go back to the old file.
  const UniqueFd folderFd(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folderFd.Get() >= 0) ::fsync(folderFd.Get());
  return std::nullopt;
}

}  // namespace

std::optional<std::string> WriteFile(const std::string& path, std::string_view content,
                                     std::chrono::milliseconds writeThroughTimeout) {
  const FollowedPath followed = FollowLinks(path);
  if (followed.refusal) return followed.refusal;
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0) {
    if (errno != ENOENT) return SystemReason();
    return Replace(path, content, nullptr);
  }
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0) {
    if (S_ISLNK(link.st_mode) && errno == ENOENT) return std::string(kDanglingLink);
    return SystemReason();
  }
  if (S_ISREG(named.st_mode)) {
    // A file this process writes already (/dev/stdout, /dev/fd/N, the file of a redirection):
    // replaced, it would leave that descriptor writing to a file without a name, and a
    // redirection that appends would lose what was there.
    if (const int open = WritableDescriptorOf(named); open >= 0) {
      return WriteAll(open, content, writeThroughTimeout);
    }
    if (S_ISREG(link.st_mode)) return Replace(path, content, &named);
    // A link: replace the file it names, in that file's folder.
    return Replace(followed.path, content, &named);
  }
  if (S_ISFIFO(named.st_mode) || S_ISCHR(named.st_mode)) {
    return WriteThrough(path, content, writeThroughTimeout);
  }
  return WhatIsNotRegular(named.st_mode);
}

std::optional<std::string> CheckReplaceable(const std::string& path) {
  const FollowedPath followed = FollowLinks(path);
  if (followed.refusal) return followed.refusal;
  struct stat status {};
  const bool exists = ::stat(path.c_str(), &status) == 0;
  if (exists) {
    if (!S_ISREG(status.st_mode)) return WhatIsNotRegular(status.st_mode);
  } else if (errno != ENOENT) {
    return SystemReason();
  } else if (struct stat link{}; ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    return std::string(kDanglingLink);  // WriteFile would refuse it
  }
  const std::string& target = exists ? followed.path : path;
  if (exists) {
    if (Reason refusal = Unwritable(target)) return refusal;
  }
  std::string tempPath;
  Reason failure;
  const UniqueFd fd(CreateTemporaryBeside(target, tempPath, failure));
  if (fd.Get() < 0) return failure;
  if (exists) failure = KeepOwnerAndMode(fd.Get(), status);
  ::unlink(tempPath.c_str());
  return failure;
}

}  // namespace kmr4150::files
