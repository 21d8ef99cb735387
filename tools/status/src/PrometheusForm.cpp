#include "status_cli/PrometheusForm.h"

#include <algorithm>

#include "SmsTextUtf16.h"
#include "status_cli/Exposition.h"
#include "status_cli/UpMetric.h"

namespace kmr4150::status {
namespace {

constexpr std::string_view kUndefinedState = "undefined";

Gauge Single(std::string_view name, std::string_view help, double value) {
  return {name, help, {{{}, value}}};
}

// A label value must be UTF-8; the board's texts are meant to be, and anything else becomes
// U+FFFD.
std::string ValidUtf8(const std::string& text) {
  return board::Utf16ToUtf8(board::Utf8ToUtf16(text));
}

Gauge BoardInfo(const BoardStatus& status) {
  Gauge info{"kmr4150_board_info",
             "Versions and identity of the board, in labels: bios, mcu (MCU firmware), hardware "
             "(revision), imei, pse_firmware (PoE supply firmware); the value is always 1. A "
             "label whose reading failed is left out.",
             {{{}, 1}}};
  for (const Reading& reading : status.readings) {
    // Without the check for failure, ReadingText would put the spec's failedText into the label as
    // though the board had reported it.
    if (reading.spec->kind != ReadingKind::kText || reading.Failed()) continue;
    // The key becomes the label name and is written unescaped, so the key of a text reading must
    // be a valid Prometheus label name.
    info.samples[0].labels.push_back({reading.spec->key, ValidUtf8(ReadingText(reading))});
  }
  return info;
}

// The firmware the MCU runs and how its last update ended, and when.
void AddMcuUpdate(const BoardStatus& status, std::vector<Gauge>& gauges) {
  gauges.push_back(
      {"kmr4150_mcu_firmware_info",
       "The MCU's firmware version as the board reports it (version, empty when it could not be "
       "read) and the exit status name of the last update attempt in the vehicle's update "
       "history (last_update_result: updated, verify_failed, interrupted, ...; none without "
       "history, unreadable when the history cannot be read); the value is always 1.",
       {{{{"version", ValidUtf8(McuFirmwareVersion(status))},
          {"last_update_result", status.lastUpdate.result}},
         1}}});
  // Without a time the gauge is left out, since a 0 would read as an update tried in 1970.
  if (status.lastUpdate.time) {
    gauges.push_back(Single("kmr4150_mcu_last_update_timestamp_seconds",
                            "When the last MCU firmware update was tried, in seconds since the "
                            "epoch; absent without history.",
                            static_cast<double>(*status.lastUpdate.time)));
  }
}

std::vector<Label> LabelsOf(const ReadingSpec& spec) {
  // A family without a label name has a single bare series, so just one reading can belong to it
  // without giving the same series twice.
  if (spec.family->labelName.empty()) return {};
  return {{spec.family->labelName, std::string(spec.labelValue)}};
}

// One series per state, 1 for the board's, and "undefined" for a code among none of them.
void AddStateSet(Gauge& gauge, const Reading& reading) {
  const auto& states = reading.spec->states;
  // Used without the check that LabelsOf makes, so the family of a state set must have a label
  // name.
  const std::string_view labelName = reading.spec->family->labelName;
  // States that do not apply are written as 0 rather than left out. With states 0, 1 and 2, code 1
  // gives 0, 1, 0 and "undefined" 0; code 7 gives 0, 0, 0 and "undefined" 1.
  for (const settings::Choice& state : states) {
    gauge.samples.push_back(
        {{{labelName, std::string(state.name)}}, reading.Code() == state.code ? 1.0 : 0.0});
  }
  const bool known =
      std::ranges::find(states, reading.Code(), &settings::Choice::code) != states.end();
  gauge.samples.push_back({{{labelName, std::string(kUndefinedState)}}, known ? 0.0 : 1.0});
}

}  // namespace

std::string PrometheusForm(const BoardStatus& status) {
  std::vector<Gauge> gauges{UpGauge(status.connected)};
  if (!status.connected) return ExpositionText(gauges);

  // The alert rules count the values only while this is recent: a file that nobody rewrites
  // keeps saying what the board said then.
  gauges.push_back(Single("kmr4150_last_read_timestamp_seconds",
                          "When the board answered this reading, in seconds since the epoch.",
                          static_cast<double>(status.readTime)));
  gauges.push_back(Single("kmr4150_read_failures",
                          "Device calls of this reading that failed; the values they give are "
                          "left out.",
                          static_cast<double>(status.failedCalls.size())));
  gauges.push_back(BoardInfo(status));
  AddMcuUpdate(status, gauges);
  for (const Reading& reading : status.readings) {
    const ReadingSpec& spec = *reading.spec;
    if (spec.kind == ReadingKind::kText || reading.Failed()) continue;
    // Readings of one metric need not follow each other; each metric is written once.
    auto gauge = std::ranges::find(gauges, spec.family->name, &Gauge::name);
    if (gauge == gauges.end()) {
      gauges.push_back({spec.family->name, spec.family->help, {}});
      gauge = gauges.end() - 1;
    }
    if (spec.stateSet) {
      AddStateSet(*gauge, reading);
    } else if (spec.kind == ReadingKind::kMeasure) {
      gauge->samples.push_back({LabelsOf(spec), BaseValue(reading)});
    } else {
      gauge->samples.push_back({LabelsOf(spec), static_cast<double>(reading.Code())});
    }
  }
  return ExpositionText(gauges);
}

}  // namespace kmr4150::status
