#include "status_cli/LastUpdate.h"

#include <algorithm>

#include "status_cli/BoardStatus.h"
#include "update_history/StateFolder.h"

namespace kmr4150::status {

LastUpdate ReadLastUpdate(const std::string& stateFolder) {
  const history::StateFolder folder(stateFolder);
  const history::HistoryRead history = folder.History();
  switch (history.status) {
    case history::HistoryRead::Status::kNone:
      return {};
    case history::HistoryRead::Status::kDamaged:
      return {"unreadable", std::nullopt,
              "the update history " + folder.HistoryPath() + " " + history.reason};
    case history::HistoryRead::Status::kRead:
      break;
  }
  // A read-back (kmr4150-mcu-update --verify) has its line too, but is no update attempt.
  const auto update =
      std::find_if(history.entries.rbegin(), history.entries.rend(), [](const auto& entry) {
        const auto command = entry.fields.find("command");
        return command == entry.fields.end() || *command != "verify";
      });
  if (update == history.entries.rend()) return {};
  return {update->result, update->time, {}};
}

std::string McuFirmwareVersion(const BoardStatus& status) {
  for (const Reading& reading : status.readings) {
    if (reading.spec->kind == ReadingKind::kText && reading.spec->key == "mcu" &&
        !reading.Failed()) {
      return ReadingText(reading);
    }
  }
  return {};
}

}  // namespace kmr4150::status
