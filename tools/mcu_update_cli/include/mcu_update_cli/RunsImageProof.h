// Whether the MCU runs a given image, answered "yes" only with proof: it runs its application,
// reports the image's version text, and the last verified update of this vehicle (the firmware
// record) wrote exactly this image into this MCU.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "UpdateLibrary.h"
#include "update_history/FirmwareRecord.h"

namespace kmr4150::updater {

enum class RunsImage { kYes, kNo, kUnknown };

struct RunsImageAnswer {
  RunsImage answer = RunsImage::kUnknown;
  std::string reason;
};

// What is known of the image.
struct ImageFacts {
  std::optional<std::string> sha256;  // none when the image could not be read
  // The version text up to its first zero byte; none when the image is too short to hold one.
  std::optional<std::string> version;
};

// "yes", "no" or "unknown".
std::string_view NameOf(RunsImage answer);

// A version field that is erased or empty: nothing but 0xFF, zero bytes and spaces.
bool IsBlankVersion(std::string_view version);

RunsImageAnswer ProveRunsImage(const ImageFacts& image, const mcu::McuInformation& mcu,
                               const history::RecordRead& record);

}  // namespace kmr4150::updater
