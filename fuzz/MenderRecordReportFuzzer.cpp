// Any text as the updater's --info or --history report, as the Mender modules read them: the
// serial is printable and none without an answer, and the image of a record is either given or
// refused with a reason, never both.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mender/McuRecordReport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kmr4150::mender;
  const auto report = nlohmann::json::parse(data, data + size, nullptr, false);
  if (report.is_discarded()) return 0;
  const ReportedSerial mcu = SerialOf(report);
  if (!mcu.answered && !mcu.serial.empty()) std::abort();
  for (const std::string& serial : {mcu.serial, std::string("SIM-MENDER")}) {
    const RecordedImage image = LastVerifiedImageOf(report, serial);
    if (image.sha256.has_value() == !image.error.empty()) std::abort();
  }
  return 0;
}
