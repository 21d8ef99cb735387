#include "ImageStore.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "files/FileReplace.h"
#include "files/Folder.h"
#include "files/RegularFileRead.h"

namespace kmr4150::mender {
namespace {

// Beyond the largest flash the updater takes (16 MiB).
constexpr std::size_t kMaxImageBytes = 17 * 1024 * 1024;
constexpr std::size_t kMaxSignatureBytes = 64 * 1024;

std::optional<std::string> Copy(const std::string& from, const std::string& to,
                                std::size_t maxBytes) {
  const auto file = files::ReadRegularFile(from, maxBytes);
  if (!file.Read()) return "cannot read " + from + ": " + file.reason;
  if (auto why = files::WriteFile(to, file.content)) return "cannot write " + to + ": " + *why;
  return std::nullopt;
}

}  // namespace

bool IsSha256(const std::string& text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

ImageStore::ImageStore(const std::string& stateFolder)
    : stateFolder_(stateFolder), folder_(stateFolder + "/mender-mcu-firmware") {}

bool ImageStore::Holds(const std::string& sha256) const {
  struct stat st {};
  return IsSha256(sha256) && lstat(ImagePath(sha256).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> ImageStore::Store(const std::string& sha256, const std::string& image,
                                             const std::optional<std::string>& signature) const {
  for (const auto& folder : {stateFolder_, folder_}) {
    if (auto why = files::MakeFolder(folder))
      return "cannot make the folder " + folder + ": " + *why;
  }
  if (auto why = Copy(image, ImagePath(sha256), kMaxImageBytes)) return why;
  if (signature) return Copy(*signature, SignaturePath(sha256), kMaxSignatureBytes);
  unlink(SignaturePath(sha256).c_str());
  return std::nullopt;
}

void ImageStore::KeepOnly(const std::set<std::string>& kept) const {
  DIR* dir = opendir(folder_.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() < 68 || !IsSha256(name.substr(0, 64))) continue;
    const std::string suffix = name.substr(64);
    if (suffix != ".bin" && suffix != ".bin.minisig") continue;
    if (kept.count(name.substr(0, 64)) == 0) unlink((folder_ + "/" + name).c_str());
  }
  closedir(dir);
}

}  // namespace kmr4150::mender
