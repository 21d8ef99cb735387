#include "mcu_update_cli/TrustedKeys.h"

#include <algorithm>

#include "files/SafeFileRead.h"

namespace kmr4150::updater {
namespace {

// Adds the key of `path`; false with the problem set when it cannot.
bool AddKey(const std::string& path, TrustedKeys& trusted) {
  const files::FileRead file = files::ReadSafeFile(path, kPublicKeyFileLimit);
  if (!file.Read()) {
    trusted.problem = "cannot use the public key " + path + ": " + file.reason;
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
  const files::FolderList list = files::ListSafeFolder(folder);
  if (list.status == files::FileRead::Status::kRefused) {
    trusted.problem = "cannot use the key folder " + folder + ": " + list.reason;
    return trusted;
  }
  trusted.folderExists = list.Read();
  std::vector<std::string> paths;
  for (const std::string& name : list.names) {
    if (!name.starts_with('.') && name.ends_with(".pub")) paths.push_back(folder + "/" + name);
  }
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
