#include "mcu_update_cli/TrustedKeys.h"

#include <algorithm>
#include <filesystem>

#include "files/RegularFileRead.h"

namespace kmr4150::updater {
namespace {

// Adds the key of `path`; false with the problem set when it cannot.
bool AddKey(const std::string& path, TrustedKeys& trusted) {
  const files::FileRead file = files::ReadRegularFile(path, kPublicKeyFileLimit);
  if (!file.Read()) {
    trusted.problem = "cannot read the public key " + path + ": " + file.reason;
    return false;
  }
  auto parsed = ParsePublicKey(file.content);
  if (const auto* reason = std::get_if<std::string>(&parsed)) {
    trusted.problem = path + " is no minisign public key: " + *reason;
    return false;
  }
  const MinisignPublicKey& key = std::get<MinisignPublicKey>(parsed);
  const auto same = std::find_if(trusted.keys.begin(), trusted.keys.end(),
                                 [&](const MinisignPublicKey& k) { return k.id == key.id; });
  if (same == trusted.keys.end()) {
    trusted.keys.push_back(key);
  } else if (same->key != key.key) {
    trusted.problem =
        path + " holds another key with the id " + KeyIdText(key.id) + " of a key trusted already";
    return false;
  }
  return true;
}

}  // namespace

TrustedKeys LoadTrustedKeys(const std::string& folder, std::span<const std::string> keyFiles) {
  TrustedKeys trusted;
  std::vector<std::string> paths;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (!name.starts_with('.') && name.ends_with(".pub")) paths.push_back(entry->path().string());
  }
  if (error && error != std::errc::no_such_file_or_directory) {
    trusted.problem = "cannot read the key folder " + folder + ": " + error.message();
    return trusted;
  }
  std::sort(paths.begin(), paths.end());
  paths.insert(paths.end(), keyFiles.begin(), keyFiles.end());
  for (const std::string& path : paths) {
    if (!AddKey(path, trusted)) {
      trusted.keys.clear();
      return trusted;
    }
  }
  return trusted;
}

}  // namespace kmr4150::updater
