#include "Inventory.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <nlohmann/json.hpp>

#include "ChildProcess.h"
#include "Updater.h"
#include "mender/McuRecordReport.h"
#include "update_history/StateFolder.h"

namespace kmr4150::mender {
namespace {

using Clock = std::chrono::steady_clock;

// Mender runs every inventory script in turn: ours answers within a second, whatever the board.
constexpr std::chrono::milliseconds kAnswerWithin{900};
constexpr const char* kUnreachable = "unreachable";
constexpr const char* kUnreadable = "unreadable";
constexpr const char* kNone = "none";

// One line's value: printable, without the version texts' padding.
std::string Value(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text.empty() ? "blank" : text;
}

std::string Field(const nlohmann::json& report, const char* pointer, const std::string& otherwise) {
  const nlohmann::json::json_pointer at(pointer);
  if (!report.is_object() || !report.contains(at)) return otherwise;
  const auto& value = report.at(at);
  if (value.is_string()) return Value(value.get<std::string>());
  if (value.is_number_integer()) return std::to_string(value.get<long long>());
  return otherwise;
}

std::string UtcTime(long long seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm utc{};
  char text[32];
  if (gmtime_r(&time, &utc) == nullptr ||
      std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc) == 0) {
    return kUnreadable;
  }
  return text;
}

void Print(const char* key, const std::string& value) { std::cout << key << '=' << value << '\n'; }

}  // namespace

int RunInventory() {
  const auto deadline = Clock::now() + kAnswerWithin;
  const auto read = LoadModuleConfig();
  const ModuleConfig config = read.config.value_or(ModuleConfig{});
  if (!read.config) std::cerr << kInventoryName << ": " << read.error << std::endl;

  // The board, the history and the MCU answer independently: asked at once. Only whether the
  // MCU runs its recorded image waits for its serial and its record.
  ChildProcess board({"kmr4150-settings", "dump"}, ChildProcess::StandardError::kDrop);
  std::optional<ChildProcess> historyCommand;
  std::optional<ChildProcess> infoCommand;
  if (read.config) {
    historyCommand.emplace(UpdaterCommandLine(config, {"--history"}),
                           ChildProcess::StandardError::kDrop);
    infoCommand.emplace(UpdaterCommandLine(config, {"--info"}), ChildProcess::StandardError::kDrop);
  }
  // The history first: it needs no MCU, and its report can be longer than a pipe holds.
  std::optional<UpdaterRun> history;
  if (historyCommand) history = ReadUpdaterRun(historyCommand->Finish(deadline));
  const bool historyRead = history && history->Succeeded();
  const nlohmann::json historyReport = historyRead ? history->report : nlohmann::json();
  std::optional<UpdaterRun> info;
  if (infoCommand) info = ReadUpdaterRun(infoCommand->Finish(deadline));
  const bool mcuAnswered = info && info->status == 0 && !info->report.is_null();
  const nlohmann::json infoReport = mcuAnswered ? info->report : nlohmann::json();
  const ReportedSerial mcu = SerialOf(infoReport);
  const RecordedImage recorded = LastVerifiedImageOf(historyReport, mcu.serial);
  const std::string recordedImage = !historyRead               ? kUnreadable
                                    : !mcu.answered            ? kUnreachable
                                    : !recorded.sha256         ? kUnreadable
                                    : recorded.sha256->empty() ? kNone
                                                               : *recorded.sha256;
  if (historyRead && !recorded.sha256)
    std::cerr << kInventoryName << ": " << recorded.error << '\n';

  std::string runsImage = !mcuAnswered ? kUnreachable : Field(infoReport, "/runs_image", "unknown");
  // Asked of the copy the updater keeps of the recorded image, when it holds one.
  const history::StateFolder state(
      history::ChooseStateFolder(config.stateDir, std::getenv("STATE_DIRECTORY")));
  const std::string copy =
      recorded.sha256 ? state.ImageCopyPath(mcu.serial, *recorded.sha256) : std::string();
  struct stat st {};
  const bool copyKept = mcu.answered && recorded.sha256 && !recorded.sha256->empty() &&
                        lstat(copy.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (copyKept) {
    ChildProcess imageInfoCommand(UpdaterCommandLine(config, {"--info", copy}),
                                  ChildProcess::StandardError::kDrop);
    const UpdaterRun imageInfo = ReadUpdaterRun(imageInfoCommand.Finish(deadline));
    runsImage = imageInfo.status == 0 && !imageInfo.report.is_null()
                    ? Field(imageInfo.report, "/runs_image", "unknown")
                    : kUnreachable;
  }

  const auto boardResult = board.Finish(deadline);
  nlohmann::json dump;
  if (boardResult.status == 0) {
    dump = nlohmann::json::parse(boardResult.output, nullptr, false);
    if (dump.is_discarded()) dump = nullptr;
  }

  Print("kmr4150_mcu_firmware_version", Field(infoReport, "/mcu/firmware_version", kUnreachable));
  Print("kmr4150_mcu_image_sha256", recordedImage);
  Print("kmr4150_mcu_runs_image", runsImage);
  std::string lastResult = historyRead ? kNone : kUnreadable;
  std::string lastTime = lastResult;
  if (historyRead && historyReport.contains("entries") && historyReport["entries"].is_array() &&
      !historyReport["entries"].empty()) {
    const auto& last = historyReport["entries"].back();
    lastResult = Field(last, "/result", kUnreadable);
    lastTime = last.contains("time") && last["time"].is_number_integer()
                   ? UtcTime(last["time"].get<long long>())
                   : kUnreadable;
  }
  Print("kmr4150_mcu_last_update_result", lastResult);
  Print("kmr4150_mcu_last_update_time", lastTime);
  Print("kmr4150_bios_version", Field(dump, "/board/bios_version", kUnreachable));
  Print("kmr4150_mcu_version", Field(dump, "/board/mcu_version", kUnreachable));
  Print("kmr4150_hardware_revision", Field(dump, "/board/hardware_revision", kUnreachable));
  std::cout.flush();
  return std::cout ? 0 : 1;
}

}  // namespace kmr4150::mender
