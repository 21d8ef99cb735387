// Whether the MCU runs a given image, answered "yes" only with proof: it runs its application,
// reports the image's version text and a serial, and its firmware record says that a verified
// update (or read-back) put exactly this image into it, with no attempt since that may have
// changed its flash.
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

// A version or serial field that is erased or empty: nothing but 0xFF, zero bytes and spaces.
bool IsBlankField(std::string_view field);

// The MCU's serial (the fourth device-information field) as its record is named by; empty when
// the MCU did not report it or reports a blank one, which names no MCU.
std::string RecordSerialOf(const mcu::McuInformation& mcu);

// `record` is the record of the MCU's serial (StateFolder::Record).
RunsImageAnswer ProveRunsImage(const ImageFacts& image, const mcu::McuInformation& mcu,
                               const history::RecordRead& record);

}  // namespace kmr4150::updater
