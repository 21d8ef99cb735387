#include "mcu_update_cli/UpdateReport.h"

#include <nlohmann/json.hpp>

#include "mcu_update_cli/McuStanding.h"
#include "mcu_update_cli/McuText.h"
#include "mcu_update_cli/ReadBackVerdict.h"

namespace kmr4150::updater {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kFormat = "kmr4150-mcu-update 1";

Json Optional(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

Json McuJson(const std::optional<mcu::McuInformation>& information) {
  if (!information) return nullptr;
  const std::optional<std::int32_t>& mode = information->mode.value;
  if (!mode) return {{"answered", false}, {"code", information->mode.code}};
  Json fields = nullptr;
  Json version = nullptr;
  if (const auto& deviceInfo = information->deviceInfo.value) {
    fields = Json::array();
    for (const std::string& field : *deviceInfo) fields.push_back(Printable(field));
    version = Printable((*deviceInfo)[1]);
  }
  const std::optional<std::string>& text = information->deviceText.value;
  const std::optional<std::uint8_t>& finishState = information->finishState.value;
  return {{"answered", true},
          {"mode", ModeName(*mode)},
          {"mode_code", *mode},
          {"device_information", fields},
          {"firmware_version", version},
          {"device_text", text ? Json(Printable(*text)) : Json(nullptr)},
          {"finish_state", finishState ? Json(*finishState) : Json(nullptr)}};
}

// Null for an image refused before its signature was settled. Only --info, which refuses
// nothing, reports a signature that is not accepted.
Json SignatureJson(const ReportedImage& image) {
  if (image.signatureRefusedWhy) {
    return {{"accepted", false}, {"checked", true}, {"why", *image.signatureRefusedWhy}};
  }
  if (image.signerKeyId) {
    return {
        {"accepted", true},
        {"checked", true},
        {"key_id", *image.signerKeyId},
        {"trusted_comment", Optional(image.trustedComment)},
        {"security_version", image.securityVersion ? Json(*image.securityVersion) : Json(nullptr)}};
  }
  if (image.signatureUncheckedWhy) {
    return {{"accepted", true}, {"checked", false}, {"why", *image.signatureUncheckedWhy}};
  }
  return nullptr;
}

Json ImageJson(const ReportedImage& image) {
  return {{"path", image.path},
          {"size", image.size},
          {"sha256", Optional(image.sha256)},
          {"version", image.version ? Json(Printable(*image.version)) : Json(nullptr)},
          {"signature", SignatureJson(image)}};
}

Json ResultJson(const ReportResult& result) {
  Json json{{"status", static_cast<int>(result.status)},
            {"name", ExitStatusOf(result.status).name},
            {"message", result.message}};
  if (result.recorded) json["recorded"] = *result.recorded;
  return json;
}

Json StandingJson(const McuStanding& standing) {
  return {{"state", standing.state},
          {"description", standing.description},
          {"advice", standing.advice.empty() ? Json(nullptr) : Json(standing.advice)}};
}

// Paths and MCU texts may hold bytes that are no UTF-8; they are replaced rather than refused.
std::string Dumped(const Json& document) {
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string SignatureText(const ReportedImage& image) {
  if (image.signatureRefusedWhy) return "refused: " + *image.signatureRefusedWhy;
  if (image.signerKeyId) return "verified by key ID " + *image.signerKeyId;
  return "not checked (" + image.signatureUncheckedWhy.value_or("") + ")";
}

std::string UpdateReport(const UpdateOutcome& outcome, std::span<const PhaseLog::Phase> phases,
                         const std::string& device, const ReportedImage& image,
                         const ReportResult& result) {
  Json phaseList = Json::array();
  for (const PhaseLog::Phase& phase : phases) {
    const char* ending = phase.done ? "done" : (outcome.interrupted ? "interrupted" : "failed");
    phaseList.push_back({{"phase", NameOf(phase.step)},
                         {"result", ending},
                         {"duration_ms", phase.duration.count()}});
  }
  const McuStanding standing = StandingAfter(outcome);
  return Dumped({{"format", kFormat},
                 {"command", "update"},
                 {"device", device},
                 {"image", ImageJson(image)},
                 {"mcu_before", McuJson(outcome.mcuBefore)},
                 {"mcu_after", McuJson(outcome.mcuAfter)},
                 {"phases", phaseList},
                 {"blocks",
                  {{"total", outcome.blocksTotal},
                   {"written", outcome.blocksWritten},
                   {"verified", outcome.blocksVerified}}},
                 {"retries", outcome.retries},
                 {"stop_held_back",
                  outcome.stopHeldBackIn ? Json(NameOf(*outcome.stopHeldBackIn)) : Json(nullptr)},
                 {"result", ResultJson(result)},
                 {"mcu_state", StandingJson(standing)}});
}

std::string InfoReport(const std::string& device,
                       const std::optional<mcu::McuInformation>& information,
                       const std::optional<ReportedImage>& image,
                       const std::optional<RunsImageAnswer>& runsImage,
                       const ReportResult& result) {
  return Dumped({{"format", kFormat},
                 {"command", "info"},
                 {"device", device},
                 {"mcu", McuJson(information)},
                 {"image", image ? ImageJson(*image) : Json(nullptr)},
                 {"runs_image", runsImage ? Json(NameOf(runsImage->answer)) : Json(nullptr)},
                 {"runs_image_reason", runsImage ? Json(runsImage->reason) : Json(nullptr)},
                 {"result", ResultJson(result)}});
}

std::string HistoryReport(const std::string& stateFolder, const history::HistoryRead& history,
                          const std::vector<history::StateFolder::NamedRecord>& records,
                          const ReportResult& result) {
  Json entries = Json::array();
  for (const history::HistoryEntry& entry : history.entries) entries.push_back(entry.fields);
  Json recordList = Json::array();
  for (const auto& [path, read] : records) {
    const bool damaged = read.status == history::RecordRead::Status::kDamaged;
    recordList.push_back(
        {{"path", path},
         {"record", damaged ? Json(nullptr) : Json::parse(history::RecordText(read.record))},
         {"damaged", damaged ? Json(read.reason) : Json(nullptr)}});
  }
  return Dumped({{"format", kFormat},
                 {"command", "history"},
                 {"state_directory", stateFolder},
                 {"entries", entries},
                 {"records", recordList},
                 {"result", ResultJson(result)}});
}

std::string RestartReport(const std::string& device,
                          const std::optional<mcu::McuInformation>& after,
                          const ReportResult& result) {
  return Dumped({{"format", kFormat},
                 {"command", "restart"},
                 {"device", device},
                 {"mcu", McuJson(after)},
                 {"result", ResultJson(result)}});
}

std::string ReadBackReport(const std::string& device, const ReportedImage& image,
                           const ReadBackOutcome& outcome, const ReportResult& result) {
  const Json first = outcome.firstDifferingAddress
                         ? Json(AddressText(*outcome.firstDifferingAddress))
                         : Json(nullptr);
  return Dumped({{"format", kFormat},
                 {"command", "verify"},
                 {"device", device},
                 {"image", ImageJson(image)},
                 {"mcu_before", McuJson(outcome.mcuBefore)},
                 {"mcu_after", McuJson(outcome.mcuAfter)},
                 {"switched_to_update_mode", outcome.switched},
                 {"blocks",
                  {{"total", outcome.blocksTotal},
                   {"compared", outcome.blocksCompared},
                   {"differing", outcome.blocksDiffering},
                   {"first_differing_address", first}}},
                 {"matches", outcome.Compared() ? Json(outcome.Matches()) : Json(nullptr)},
                 {"retries", outcome.retries},
                 {"result", ResultJson(result)},
                 {"mcu_state", StandingJson(StandingAfterReadBack(outcome))}});
}

std::string RefusalReport(const ReportResult& result) {
  return Dumped({{"format", kFormat}, {"command", nullptr}, {"result", ResultJson(result)}});
}

}  // namespace kmr4150::updater
