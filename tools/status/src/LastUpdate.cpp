#include "status_cli/LastUpdate.h"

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
  if (history.entries.empty()) return {};
  return {history.entries.back().result, history.entries.back().time, {}};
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
