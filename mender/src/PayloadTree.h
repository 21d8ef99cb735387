// The folder Mender gives an update module for one payload (update module protocol v3): the
// payload's files in files/, and tmp/, which stays from one state of the deployment to the next
// until Cleanup.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kmr4150::mender {

class PayloadTree {
 public:
  explicit PayloadTree(std::string path) : path_(std::move(path)) {}

  std::string FilePath(const std::string& name) const { return path_ + "/files/" + name; }
  std::string TmpPath(const std::string& name) const { return path_ + "/tmp/" + name; }

  // The names in files/, sorted; nullopt with `error` set when the folder cannot be read or
  // holds anything but regular files.
  std::optional<std::vector<std::string>> PayloadFiles(std::string& error) const;

  // A small text kept in tmp/ for a later state; nullopt when there is none.
  std::optional<std::string> ReadKept(const std::string& name) const;
  // Keeps `content` (a text or an image's bytes) in tmp/ as `name`. nullopt when written;
  // otherwise why not.
  std::optional<std::string> Keep(const std::string& name, const std::string& content) const;

 private:
  std::string path_;
};

}  // namespace kmr4150::mender
