#include "mcu_update_cli/ImageTrust.h"

#include <utility>

#include "files/RegularFileRead.h"
#include "mcu_update_cli/MinisignSignature.h"
#include "mcu_update_cli/SignatureVerifier.h"
#include "mcu_update_cli/TrustedKeys.h"

namespace kmr4150::updater {
namespace {

ImageTrust Refused(ExitCode status, std::string message) {
  return {.status = status, .message = std::move(message)};
}

std::string KeyList(const std::vector<MinisignPublicKey>& keys) {
  std::string list;
  for (const MinisignPublicKey& key : keys) {
    if (!list.empty()) list += ", ";
    list += KeyIdText(key.id);
  }
  return list;
}

}  // namespace

ImageTrust CheckImageTrust(std::span<const std::uint8_t> image, const std::string& imagePath,
                           const TrustSettings& settings) {
  const TrustedKeys trusted = LoadTrustedKeys(settings.keyFolder, settings.keyFiles);
  if (trusted.problem) return Refused(kExitKeysUnusable, *trusted.problem);
  if (trusted.keys.empty() && trusted.folderExists) {
    return Refused(kExitKeysUnusable, "no trusted key in " + settings.keyFolder +
                                          ": where the key folder exists, only an image signed "
                                          "by one of its keys is flashed");
  }
  if (trusted.keys.empty() && settings.requireSignature) {
    return Refused(kExitKeysUnusable, "no trusted key in " + settings.keyFolder +
                                          ", which does not exist, and signatures are required");
  }

  const std::string signaturePath = settings.signatureFile.value_or(imagePath + ".minisig");
  const files::FileRead file = files::ReadRegularFile(signaturePath, kSignatureFileLimit);
  const bool noSignature =
      file.status == files::FileRead::Status::kMissing && !settings.signatureFile;
  if (!noSignature && !file.Read()) {
    return Refused(kExitSignatureUnreadable,
                   "cannot read the signature " + signaturePath + ": " + file.reason);
  }
  if (trusted.keys.empty()) {
    const std::string why = "there is no key folder " + settings.keyFolder;
    return {.status = kExitSuccess,
            .message = noSignature
                           ? imagePath + " is not signed and " + why + ": it is flashed unchecked"
                           : why + ": the signature of " + imagePath + " is not checked",
            .uncheckedWhy = why};
  }
  if (noSignature) {
    return Refused(kExitUnsigned, imagePath + " is not signed (no " + signaturePath +
                                      ") and only signed images are flashed");
  }
  auto parsed = ParseSignature(file.content);
  if (const auto* reason = std::get_if<std::string>(&parsed)) {
    return Refused(kExitSignatureUnreadable,
                   signaturePath + " is no minisign signature: " + *reason);
  }
  const MinisignSignature& signature = std::get<MinisignSignature>(parsed);
  switch (VerifySignature(image, signature, trusted.keys)) {
    case SignatureVerdict::kVerified:
      return {.status = kExitSuccess,
              .signerKeyId = KeyIdText(signature.keyId),
              .trustedComment = signature.trustedComment,
              .signatureText = file.content};
    case SignatureVerdict::kUnknownKey:
      return Refused(kExitUnknownKey,
                     imagePath + " is signed by the key " + KeyIdText(signature.keyId) +
                         ", which is not trusted (trusted: " + KeyList(trusted.keys) + ")");
    case SignatureVerdict::kImageMismatch:
      return Refused(kExitBadSignature, "the signature " + signaturePath + " does not match " +
                                            imagePath + ": the image or its signature was changed");
    case SignatureVerdict::kCommentMismatch:
      return Refused(kExitBadSignature, "the trusted comment of " + signaturePath +
                                            " does not match its signature: it was changed");
    case SignatureVerdict::kNoCryptography:
      break;
  }
  return Refused(kExitBadSignature, "libsodium could not be started to check " + signaturePath);
}

}  // namespace kmr4150::updater
