// Whether an image may be flashed, from its minisign signature and the trusted keys; decided
// over the image's bytes before the serial line is opened.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mcu_update_cli/ExitStatus.h"

namespace kmr4150::updater {

struct TrustSettings {
  std::string keyFolder;
  std::vector<std::string> keyFiles;         // --public-key
  std::optional<std::string> signatureFile;  // --signature; else IMAGE.minisig
  // --require-signature or the build's KMR_REQUIRE_FIRMWARE_SIGNATURE: no key folder is no
  // excuse.
  bool requireSignature = false;
};

struct ImageTrust {
  // kExitSuccess: the image may be flashed.
  ExitCode status = kExitSuccess;
  // Why it is refused; or, for an image flashed unchecked, the one warning to give.
  std::string message{};
  // Of a signature verified by a trusted key.
  std::optional<std::string> signerKeyId{};
  std::optional<std::string> trustedComment{};
  std::optional<std::string> signatureText{};  // the signature file as it was checked
  // Of an image flashed unchecked: why ("there is no key folder /etc/kmr4150/firmware-keys").
  std::optional<std::string> uncheckedWhy{};
};

// Only where there is no key folder at all (and no --public-key), and signatures are not
// required, is an image flashed unchecked, with a warning. Otherwise it must carry a signature
// by a trusted key over these bytes and its trusted comment; a key folder with no key in it
// refuses every image.
ImageTrust CheckImageTrust(std::span<const std::uint8_t> image, const std::string& imagePath,
                           const TrustSettings& settings);

}  // namespace kmr4150::updater
