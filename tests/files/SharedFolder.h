// A sticky, world-writable folder such as /tmp, inside a scratch folder, with links that other
// users plant in it: the setup in which another user's link may not be followed. Making a link
// of another user needs root.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "OrdinaryUser.h"
#include "ScratchFolder.h"

namespace kmr4150::files {

class SharedFolder {
 public:
  // The folder, owned by root or by the ordinary user.
  explicit SharedFolder(const ScratchFolder& scratch, uid_t owner = 0) : path_(scratch / "shared") {
    std::filesystem::create_directory(path_);
    ::chmod(path_.c_str(), 01777);
    if (owner != ::geteuid()) static_cast<void>(::chown(path_.c_str(), owner, kOrdinaryGid));
  }

  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }

  // A link at name to target, belonging to owner; false when it could not be made so.
  bool Plant(const std::string& name, const std::string& target, uid_t owner) const {
    const std::string link = *this / name;
    return ::symlink(target.c_str(), link.c_str()) == 0 &&
           ::lchown(link.c_str(), owner, owner == 0 ? 0 : kOrdinaryGid) == 0;
  }

  // What the refusal of another user's link at name says.
  std::string Refusal(const std::string& name) const {
    return "the symbolic link " + *this / name + " belongs to another user (uid " +
           std::to_string(kOrdinaryUid) + ") in the sticky, world-writable folder " + path_ +
           ": not followed";
  }

 private:
  std::string path_;
};

}  // namespace kmr4150::files
