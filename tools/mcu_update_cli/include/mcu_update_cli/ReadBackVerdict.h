#pragma once

#include <string>

#include "mcu_update_cli/FailureReport.h"
#include "mcu_update_cli/FlashReadBack.h"
#include "mcu_update_cli/McuStanding.h"
#include "mcu_update_cli/UpdateReport.h"

namespace kmr4150::updater {

// The MCU's state after a read-back: "untouched", "unchanged" (it runs its application),
// "update_mode" or "maybe_update_mode", its flash unchanged in every case.
McuStanding StandingAfterReadBack(const ReadBackOutcome& outcome);

// The status and message of --verify: 0 when the flash matches the image, 27 (readback_differs)
// with the number of differing blocks and the first one's address, else what kept it from
// comparing every block (a stop, the line, the switch, a block's read-back) or a restart that
// failed, with the MCU's state.
ReportResult ReadBackVerdict(const ReadBackOutcome& outcome, const UpdateSubject& subject);

// "0x08010400"
std::string AddressText(std::uint32_t address);

}  // namespace kmr4150::updater
