// Each update attempt in the system journal too, with structured fields, under the identifier
// kmr4150-mcu-update (journalctl -t kmr4150-mcu-update).
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "update_history/UpdateHistory.h"

namespace kmr4150::updater {

// Takes the fields of one journal entry, each "NAME=value".
using JournalSink = std::function<void(std::span<const std::string> fields)>;

// The journal's fields of an attempt's history entry: MESSAGE, PRIORITY (6 for an update that
// worked, 3 otherwise), SYSLOG_IDENTIFIER, and KMR4150_RESULT, KMR4150_STATUS, KMR4150_DEVICE,
// KMR4150_IMAGE_PATH, KMR4150_IMAGE_SHA256, KMR4150_IMAGE_SIZE, KMR4150_IMAGE_VERSION,
// KMR4150_SIGNER_KEY_ID, KMR4150_TRUSTED_COMMENT, KMR4150_SECURITY_VERSION, KMR4150_ALLOW_OLDER,
// KMR4150_MCU_SERIAL and KMR4150_MCU_STATE where the entry has them.
std::vector<std::string> JournalFields(const history::Json& entry);

// Sends the fields to the system journal; without a journal (no journald socket) nothing
// happens and nothing is said.
void SendToJournal(std::span<const std::string> fields);

}  // namespace kmr4150::updater
