/*
 * Lays out a BoardStatus as lines for a person, with the readings indented under their section
 * titles and the values in one column. A failed reading keeps its line, with the text ReadingText
 * gives for it. The MCU update and the names of failed calls follow.
 */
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
    // Compares with the section of the reading before, by address, so a section's readings must be
    // neighbours for its title to appear once.
    if (reading.spec->section != section) {
      section = reading.spec->section;
      text += std::string(section->title) + "\n";
    }
    std::string title(reading.spec->title);
    // Pads with spaces; width is the longest title's size, so nothing is cut.
    title.resize(width, ' ');
    text += "  " + title + "  " + ReadingText(reading) + "\n";
  }
  // The MCU update's lines, aligned with the readings.
  const auto line = [width](std::string title, const std::string& value) {
    title.resize(width, ' ');
    return "  " + title + "  " + value + "\n";
  };
  const std::string version = McuFirmwareVersion(status);
  std::string last = status.lastUpdate.result;
  // Gives, for example, "updated, 2026-12-15 04:03:12 UTC"; without a time the result stands
  // alone.
  if (status.lastUpdate.time) last += ", " + history::UtcText(*status.lastUpdate.time);
  text += "MCU update\n" + line("Firmware version", version.empty() ? "?" : version) +
          line("Last update", last);
  if (!status.failedCalls.empty()) {
    text += "Failed device calls:";
    for (const std::string& function : status.failedCalls) text += " " + function;
    text += "\n";
  }
  return text;
}

}  // namespace kmr4150::status
