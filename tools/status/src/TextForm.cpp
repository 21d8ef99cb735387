#include "status_cli/TextForm.h"

#include <algorithm>

#include "update_history/UpdateHistory.h"

namespace kmr4150::status {

std::string TextForm(const BoardStatus& status) {
  if (!status.connected) return "No board: " + status.connectFailure + "\n";
  std::size_t width = 0;
  for (const Reading& reading : status.readings) {
    width = std::max(width, reading.spec->title.size());
  }
  std::string text;
  const Section* section = nullptr;
  for (const Reading& reading : status.readings) {
    if (reading.spec->section != section) {
      section = reading.spec->section;
      text += std::string(section->title) + "\n";
    }
    std::string title(reading.spec->title);
    title.resize(width, ' ');
    text += "  " + title + "  " + ReadingText(reading) + "\n";
  }
  const std::string version = McuFirmwareVersion(status);
  text += "MCU update\n  Firmware version  " + (version.empty() ? "?" : version) +
          "\n  Last update       " + status.lastUpdate.result;
  if (status.lastUpdate.time) text += ", " + history::UtcText(*status.lastUpdate.time);
  text += "\n";
  if (!status.failedCalls.empty()) {
    text += "Failed device calls:";
    for (const std::string& function : status.failedCalls) text += " " + function;
    text += "\n";
  }
  return text;
}

}  // namespace kmr4150::status
