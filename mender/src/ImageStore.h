// The firmware module's copies of the images it installed, in its folder below the updater's
// state folder, named by their SHA-256: the one the MCU runs is what a rollback flashes back.
#pragma once

#include <optional>
#include <set>
#include <string>

namespace kmr4150::mender {

class ImageStore {
 public:
  // The folder below `stateFolder` (the updater's, see --state-dir).
  explicit ImageStore(const std::string& stateFolder);

  const std::string& Folder() const { return folder_; }
  std::string ImagePath(const std::string& sha256) const { return folder_ + "/" + sha256 + ".bin"; }
  std::string SignaturePath(const std::string& sha256) const {
    return ImagePath(sha256) + ".minisig";
  }
  bool Holds(const std::string& sha256) const;

  // Copies the image (and its signature, when there is one) in as `sha256`, making the folders
  // when they are missing. nullopt when done; otherwise why not.
  std::optional<std::string> Store(const std::string& sha256, const std::string& image,
                                   const std::optional<std::string>& signature) const;

  // Removes every copy but those of `kept`.
  void KeepOnly(const std::set<std::string>& kept) const;

 private:
  std::string stateFolder_;
  std::string folder_;
};

// A SHA-256 as the updater writes it: 64 lower-case hexadecimal digits.
bool IsSha256(const std::string& text);

}  // namespace kmr4150::mender
