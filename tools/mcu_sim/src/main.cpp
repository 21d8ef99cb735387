// kmr4150-mcu-sim: serves the MCU's side of the update protocol on a pseudo-terminal until
// interrupted, keeping its flash in a file so that an update survives the run.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "ProjectVersion.h"
#include "files/StandardOutput.h"
#include "mcu_sim/FlashFile.h"
#include "mcu_sim/SimulatedMcu.h"

namespace {

using namespace kmr4150::mcusim;

constexpr std::string_view kUsage =
    "usage: kmr4150-mcu-sim [options] FLASH_FILE\n"
    "       kmr4150-mcu-sim --help | --version\n"
    "Serves a simulated KMR4150 MCU on a pseudo-terminal and prints the terminal's path.\n"
    "FLASH_FILE holds the flash from 0x08000000 on; it is read at start (if it exists) and\n"
    "written after every switch to update mode, erase, finish and restart, and at exit,\n"
    "with the MCU's mode and finish state after the flash. It is a regular file no larger\n"
    "than the flash, or a new one, in a folder where it can be written. The MCU starts as it\n"
    "was left; without a saved state, in update mode on a blank flash, else in its application.\n"
    "  --paced              pace every byte, both ways, at 115200 baud\n"
    "  --update-mode        start in update mode instead of as it was left\n"
    "  --serial TEXT        its serial number, at most 16 bytes (default SIM-000001)\n"
    "  --erase-ms N         time the erase takes (default 300)\n"
    "  --flash-size BYTES   size of the flash (default 524288)\n"
    "  --fault KIND:COMMAND:N[:COUNT]\n"
    "                       spoil answers N .. N+COUNT-1 of COMMAND; KIND is drop, flip,\n"
    "                       noise, late (by 3000 ms), wrong-length or hang-up (the line\n"
    "                       hangs up instead of answering; nothing more is served);\n"
    "                       COMMAND is e.g. write-flash, read-flash, query-mode, erase-flash\n"
    "Exit status: 0 interrupted, with the flash file written; 1 the flash file could not be\n"
    "written then, or the simulated MCU failed; 2 bad arguments, a flash file refused at\n"
    "start, or standard output lost (the terminal is then not served).\n";

std::optional<FaultKind> FaultKindNamed(std::string_view name) {
  if (name == "drop") return FaultKind::kDropAnswer;
  if (name == "flip") return FaultKind::kFlipBit;
  if (name == "noise") return FaultKind::kNoiseBefore;
  if (name == "late") return FaultKind::kLateAnswer;
  if (name == "wrong-length") return FaultKind::kWrongLength;
  if (name == "hang-up") return FaultKind::kHangUp;
  return std::nullopt;
}

std::optional<unsigned long> ParseNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  unsigned long value = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9' || value > 100'000'000UL) return std::nullopt;
    value = value * 10 + static_cast<unsigned long>(digit - '0');
  }
  return value;
}

std::optional<Fault> ParseFault(std::string_view text) {
  std::string_view fields[4];
  std::size_t count = 0;
  while (count < 4) {
    const std::size_t colon = text.find(':');
    fields[count++] = text.substr(0, colon);
    if (colon == std::string_view::npos) break;
    text.remove_prefix(colon + 1);
  }
  if (count < 3) return std::nullopt;
  const std::optional<FaultKind> kind = FaultKindNamed(fields[0]);
  const std::optional<McuCommand> command = CommandNamed(fields[1]);
  const std::optional<unsigned long> first = ParseNumber(fields[2]);
  const std::optional<unsigned long> repeat =
      count == 4 ? ParseNumber(fields[3]) : std::optional<unsigned long>(1);
  if (!kind || !command || !first || *first == 0 || !repeat || *repeat == 0) return std::nullopt;
  Fault fault;
  fault.kind = *kind;
  fault.command = *command;
  fault.firstRequest = static_cast<unsigned>(*first);
  fault.requests = static_cast<unsigned>(*repeat);
  fault.lateBy = std::chrono::milliseconds(3000);
  return fault;
}

constexpr std::string_view kProgram = "kmr4150-mcu-sim";
constexpr int kExitRefused = 2;

int UsageError(std::string_view message) {
  std::cerr << "kmr4150-mcu-sim: " << message << "\n" << kUsage;
  return kExitRefused;
}

}  // namespace

int main(int argc, char** argv) {
  // What it prints, the usage, the version or the terminal's path, is all it prints: standard
  // output is finished right after it.
  kmr4150::files::StandardOutput out;
  SimulatedMcuOptions options;
  std::vector<Fault> faults;
  std::string flashPath;
  bool updateMode = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string_view(argv[++i]);
    };
    if (arg == "--help" || arg == "-h") {
      out.Stream() << kUsage;
      return out.Finish(0, kProgram, kExitRefused, std::cerr);
    } else if (arg == "--version") {
      out.Stream() << kmr4150::VersionLine("kmr4150-mcu-sim");
      return out.Finish(0, kProgram, kExitRefused, std::cerr);
    } else if (arg == "--paced") {
      options.paceAtLineRate = true;
    } else if (arg == "--update-mode") {
      updateMode = true;
    } else if (arg == "--serial") {
      const std::optional<std::string_view> text = value();
      if (!text || text->empty() || text->size() > 16) {
        return UsageError("--serial needs a text of 1 to 16 bytes");
      }
      options.mcu.serial = *text;
    } else if (arg == "--erase-ms" || arg == "--flash-size") {
      const std::optional<std::string_view> text = value();
      const std::optional<unsigned long> number = text ? ParseNumber(*text) : std::nullopt;
      if (!number) return UsageError(std::string(arg) + " needs a number");
      if (arg == "--erase-ms") {
        options.mcu.eraseDuration = std::chrono::milliseconds(*number);
      } else if (*number < 0x10000) {
        return UsageError("--flash-size must be at least 65536");
      } else {
        options.mcu.flashSize = *number;
      }
    } else if (arg == "--fault") {
      const std::optional<std::string_view> text = value();
      const std::optional<Fault> fault = text ? ParseFault(*text) : std::nullopt;
      if (!fault) return UsageError("--fault needs KIND:COMMAND:N[:COUNT]");
      faults.push_back(*fault);
    } else if (!arg.empty() && arg[0] == '-') {
      return UsageError("unknown option " + std::string(arg));
    } else if (flashPath.empty()) {
      flashPath = arg;
    } else {
      return UsageError("only one flash file");
    }
  }
  if (flashPath.empty()) return UsageError("no flash file named");

  // Refused now rather than found out at the first save.
  const FlashFileStart flashFile = OpenFlashFile(flashPath, options.mcu.flashSize);
  if (!flashFile.refusal.empty()) {
    std::cerr << "kmr4150-mcu-sim: " << flashPath
              << " cannot be the flash file: " << flashFile.refusal << "\n";
    return kExitRefused;
  }
  const McuFlashState start = StartStateOf(flashFile.contents, flashFile.state);
  options.mcu.initialMode = updateMode ? McuMode::kUpdate : start.mode;
  options.mcu.initiallyFinished = start.finished;

  // Taken by sigwait below rather than by a handler, so threads started later inherit the block.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  SimulatedMcu* serving = nullptr;
  const auto save = [&serving, &flashPath] {
    return WriteFlashFile(flashPath, serving->Flash(), {serving->Mode(), serving->Finished()});
  };
  // After every command that changes what the MCU keeps, so that a restart finds it so.
  options.onAnswerWritten = [&save, &flashPath](McuCommand command,
                                                std::chrono::steady_clock::time_point) {
    if (command == McuCommand::kEnterUpdateMode || command == McuCommand::kEraseFlash ||
        command == McuCommand::kFinishUpdate || command == McuCommand::kReboot) {
      if (const auto failure = save()) {
        std::cerr << "kmr4150-mcu-sim: cannot write " << flashPath << ": " << *failure << "\n";
      }
    }
  };
  try {
    SimulatedMcu mcu(options);
    serving = &mcu;
    if (!flashFile.contents.empty()) mcu.LoadFlash(flashFile.contents);
    for (const Fault& fault : faults) mcu.AddFault(fault);
    mcu.Start();
    // The path is all a client has to find the terminal: one nobody got is not served, and the
    // flash file stays as it was.
    out.Stream() << mcu.DevicePath() << "\n";
    if (out.Finish(0, kProgram, kExitRefused, std::cerr) != 0) {
      std::cerr << "kmr4150-mcu-sim: the terminal's path did not reach anyone: stopped without "
                   "serving it\n";
      mcu.Stop();
      return kExitRefused;
    }

    int received = 0;
    sigwait(&stopSignals, &received);
    mcu.Stop();
    if (const auto failure = save()) {
      std::cerr << "kmr4150-mcu-sim: cannot write " << flashPath << ": " << *failure << "\n";
      return 1;
    }
    if (const std::string failure = mcu.Failure(); !failure.empty()) {
      std::cerr << "kmr4150-mcu-sim: " << failure << "\n";
      return 1;
    }
  } catch (const std::exception& error) {
    std::cerr << "kmr4150-mcu-sim: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
