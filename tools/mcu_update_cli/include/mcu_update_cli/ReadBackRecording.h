// What --verify leaves on the vehicle: its line in the update history (and the journal), and
// for a read-back that matched, the firmware record, as a verified update leaves it.
#pragma once

#include <cstdint>
#include <string>

#include "mcu_update_cli/FlashReadBack.h"
#include "mcu_update_cli/UpdateReport.h"
#include "update_history/StateFolder.h"

namespace kmr4150::updater {

struct ReadBackFacts {
  std::int64_t time = 0;  // seconds since the epoch, at its end
  std::string device{};
  // With the key that signed it, once its signature was checked.
  ReportedImage image{};
  ReadBackOutcome outcome{};
  ReportResult result{};
};

// The history's entry: as an update's (time, result, status, message, device, image,
// signer_key_id, trusted_comment, mcu_state, mcu_device_information), with command "verify" and
// the blocks compared.
history::Json ReadBackEntryOf(const ReadBackFacts& readBack);

// A match (whether or not the MCU restarted after it) is recorded on the MCU's record as a
// verified update is. A difference from the very image that record names marks it, since the
// flash no longer holds it. Anything else, and an MCU that reports no serial, changes nothing.
history::RecordChange ReadBackRecordChangeOf(const ReadBackFacts& readBack,
                                             const history::StateFolder& state);

}  // namespace kmr4150::updater
