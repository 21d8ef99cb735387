// Following the symbolic links in a path we write, by the rule of the kernel's
// protected_symlinks, applied by us whatever the machine's setting: a link in a sticky,
// world-writable folder (/tmp, a shared drop folder) is followed only when it belongs to this
// user or to the folder's owner. Another user can plant a link there; followed, it would make
// us replace or write a file of ours that it names.
#pragma once

#include <optional>
#include <string>

namespace kmr4150::files {

struct FollowedPath {
  // The path with every link in it followed, as realpath gives it, but also for a path whose
  // last names do not exist yet (they are kept as they are). Empty when refused.
  std::string path;
  // Why a link in it may not be followed, naming the link, e.g. "the symbolic link
  // /tmp/metrics.prom belongs to another user (uid 65534) in the sticky, world-writable folder
  // /tmp: not followed".
  std::optional<std::string> refusal;
};

FollowedPath FollowLinks(const std::string& path);

}  // namespace kmr4150::files
