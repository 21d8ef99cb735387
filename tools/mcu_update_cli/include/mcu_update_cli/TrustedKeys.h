// The public keys whose signatures the updater accepts: every minisign .pub file in the key
// folder (KMR_FIRMWARE_KEY_DIR, /etc/kmr4150/firmware-keys unless the build chose another, or
// --key-dir) and each --public-key file. Each is read only when it and every folder on its path
// can be changed by root or the updater's user alone (files/SafeFileRead.h).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mcu_update_cli/MinisignPublicKey.h"

namespace kmr4150::updater {

struct TrustedKeys {
  std::vector<MinisignPublicKey> keys;
  // Set when a key that should be trusted cannot be read or is not safe: the folder or a file,
  // and why. The keys are then not to be used at all.
  std::optional<std::string> problem;
  // Whether the key folder exists, with keys in it or none.
  bool folderExists = false;
};

// A missing folder holds no key; names that begin with a dot or do not end in ".pub" are
// passed over. Two files may hold the same key, never two keys with one id.
TrustedKeys LoadTrustedKeys(const std::string& folder, std::span<const std::string> keyFiles);

}  // namespace kmr4150::updater
