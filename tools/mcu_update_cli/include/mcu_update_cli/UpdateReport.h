#pragma once

// The JSON reports of --json: one document on standard output whatever the outcome. The manual
// page documents every field.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "UpdateLibrary.h"
#include "mcu_update_cli/ExitStatus.h"
#include "mcu_update_cli/FlashReadBack.h"
#include "mcu_update_cli/PhaseLog.h"
#include "mcu_update_cli/RunsImageProof.h"
#include "mcu_update_cli/UpdateDriver.h"
#include "update_history/StateFolder.h"

namespace kmr4150::updater {

struct ReportResult {
  ExitCode status = kExitSuccess;
  std::string message;  // what the updater says of the outcome
  // For an update: whether the attempt went into the vehicle's history (and record).
  std::optional<bool> recorded{};
};

// The image as the reports name it.
struct ReportedImage {
  std::string path;
  std::uint64_t size = 0;
  std::optional<std::string> sha256;   // none when the file could not be read
  std::optional<std::string> version;  // none when the image is too short to hold one
  // Of a signature verified by a trusted key.
  std::optional<std::string> signerKeyId{};
  std::optional<std::string> trustedComment{};
  // Of an image flashed without a signature check: why it was not checked.
  std::optional<std::string> signatureUncheckedWhy{};
  std::optional<std::uint64_t> securityVersion{};  // of the trusted comment
  // Of an image whose signature --info found that an update would refuse: why.
  std::optional<std::string> signatureRefusedWhy{};
};

// What the check of the image's signature found, in words: "verified by key ID …", "not
// checked (…)" or "refused: …".
std::string SignatureText(const ReportedImage& image);

// Each returns the document and a line end.
std::string UpdateReport(const UpdateOutcome& outcome, std::span<const PhaseLog::Phase> phases,
                         const std::string& device, const ReportedImage& image,
                         const ReportResult& result);
// --info; `image` and `runsImage` when an image was given.
std::string InfoReport(const std::string& device,
                       const std::optional<mcu::McuInformation>& information,
                       const std::optional<ReportedImage>& image,
                       const std::optional<RunsImageAnswer>& runsImage, const ReportResult& result);
// --history: the entries as the history holds them (those that can be read of a damaged one)
// and each record as its file holds it.
std::string HistoryReport(const std::string& stateFolder, const history::HistoryRead& history,
                          const std::vector<history::StateFolder::NamedRecord>& records,
                          const ReportResult& result);
// --restart: what the MCU said of itself afterwards.
std::string RestartReport(const std::string& device,
                          const std::optional<mcu::McuInformation>& after,
                          const ReportResult& result);
// --verify: the blocks compared and how many differ, and what the MCU said of itself before
// and after.
std::string ReadBackReport(const std::string& device, const ReportedImage& image,
                           const ReadBackOutcome& outcome, const ReportResult& result);
// A command line that was refused.
std::string RefusalReport(const ReportResult& result);

}  // namespace kmr4150::updater
