/*
 * Renders a BoardStatus as one indented JSON object with a line feed at its end. ordered_json
 * keeps members in the order of insertion, so the order of the readings decides that of the
 * sections and keys. Without a connection the object holds just "up" and "error".
 */
#include "status_cli/JsonForm.h"

#include <nlohmann/json.hpp>

namespace kmr4150::status {
namespace {

using Json = nlohmann::ordered_json;

Json ValueOf(const Reading& reading) {
  // A failed reading keeps its key with null, so a consumer finds the same members on each
  // connected run.
  if (reading.Failed()) return nullptr;
  switch (reading.spec->kind) {
    case ReadingKind::kText:
      return ReadingText(reading);
    case ReadingKind::kState:
      return {{"code", reading.Code()}, {"text", ReadingText(reading)}};
    case ReadingKind::kMeasure:
      // An unscaled measure is written as its code; with perBaseUnit 1000, a code of 12345 becomes
      // 12.345.
      if (reading.spec->perBaseUnit == 1) return reading.Code();
      return BaseValue(reading);
  }
  return nullptr;
}

}  // namespace

std::string JsonForm(const BoardStatus& status) {
  Json document{{"up", status.connected}};
  if (!status.connected) {
    document["error"] = status.connectFailure;
  } else {
    document["read_failures"] = status.failedCalls.size();
    document["failed_calls"] = status.failedCalls;
    for (const Reading& reading : status.readings) {
      // The first use of a section key creates its object, so readings of one section need not be
      // neighbours. Two readings with the same section and key would leave just the later value.
      document[std::string(reading.spec->section->key)][std::string(reading.spec->key)] =
          ValueOf(reading);
    }
    const std::string version = McuFirmwareVersion(status);
    document["mcu_update"] = {
        {"firmware_version", version.empty() ? Json(nullptr) : Json(version)},
        {"last_update_result", status.lastUpdate.result},
        {"last_update_time",
         status.lastUpdate.time ? Json(*status.lastUpdate.time) : Json(nullptr)}};
  }
  // The board's texts are meant to be UTF-8; anything else becomes U+FFFD.
  return document.dump(2, ' ', false, nlohmann::detail::error_handler_t::replace) + "\n";
}

}  // namespace kmr4150::status
