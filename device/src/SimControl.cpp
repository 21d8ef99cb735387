// The control interface: tests reach the one board of the process through it.
#include "Board.h"
#include "KMR4150SimControl.h"
#include "OutputTable.h"

namespace kmr4150::sim {
namespace {

board::Board& TheBoard() { return board::Board::Instance(); }

}  // namespace

std::vector<JournalEntry> Journal() { return TheBoard().Journal(); }

void ClearJournal() { TheBoard().ClearJournal(); }

void FailFunction(const std::string& function, std::int32_t result) {
  TheBoard().Change([&](board::BoardModel& model) {
    model.Failures()[function] = {result, std::nullopt};
  });
}

bool FailGetter(const std::string& getter, std::int32_t times) {
  return times >= 0 && !FailGetterRefusal(getter, times);
}

std::optional<std::string> FailGetterRefusal(const std::string& getter, std::int32_t times) {
  if (!board::IsGetter(getter)) return getter + " cannot be made to fail";
  if (times < 0) return "not a count of 0 or more: " + std::to_string(times);
  return TheBoard().Change([&](board::BoardModel& model) {
    model.Failures()[getter] = {0, times == 0 ? std::nullopt : std::optional(times)};
  });
}

bool ClearFailure(const std::string& function) {
  return !TheBoard().Change([&](board::BoardModel& model) { model.Failures().erase(function); });
}

bool ClearFailures() { return !ClearFailuresRefusal(); }

std::optional<std::string> ClearGetterFailureRefusal(const std::string& getter) {
  if (!board::IsGetter(getter)) return getter + " cannot be made to fail";
  return TheBoard().Change([&](board::BoardModel& model) { model.Failures().erase(getter); });
}

std::optional<std::string> ClearFailuresRefusal() {
  return TheBoard().Change([](board::BoardModel& model) { model.Failures().clear(); });
}

void SetConnectFails(bool fails) {
  TheBoard().WithModel([&](board::BoardModel& model) { model.SetConnectRefused(fails); });
}

bool SetOutputs(const std::string& getter, const std::vector<std::int32_t>& values) {
  return !SetOutputsRefusal(getter, values);
}

std::optional<std::string> SetOutputsRefusal(const std::string& getter,
                                             const std::vector<std::int32_t>& values) {
  if (board::FindTextGetter(getter) != nullptr) {
    return getter + " reports a text; set takes a getter of numbers";
  }
  const board::OutputGetter* entry = board::FindOutputGetter(getter);
  if (entry == nullptr) return "unknown getter: " + getter;
  if (entry->slots.size() != values.size()) {
    return getter + " reports " + std::to_string(entry->slots.size()) + " value(s), not " +
           std::to_string(values.size());
  }
  return TheBoard().Change([&](board::BoardModel& model) { model.SetOutputs(getter, values); });
}

bool SetText(const std::string& getter, const std::string& text) {
  return SetText(getter, 0, text);
}

bool SetText(const std::string& getter, std::int32_t index, const std::string& text) {
  if (index < 0) return false;
  bool found = false;
  const auto refusal = TheBoard().Change([&](board::BoardModel& model) {
    std::string* target = model.Text(getter, static_cast<std::size_t>(index));
    if (target == nullptr) return;
    *target = text;
    found = true;
  });
  return found && !refusal;
}

void SetDllVersion(std::int32_t major, std::int32_t minor) {
  TheBoard().Change([&](board::BoardModel& model) {
    model.State().facts.dllMajor = major;
    model.State().facts.dllMinor = minor;
  });
}

bool SetRegister(std::uint8_t reg, std::uint8_t value) {
  return TheBoard().WithModel(
      [&](board::BoardModel& model) { return model.Accelerometer().Force(reg, value); });
}

std::uint8_t RegisterValue(std::uint8_t reg) {
  return TheBoard().WithModel(
      [&](board::BoardModel& model) { return model.Accelerometer().Value(reg, model.Now()); });
}

bool FireBatteryAlarm(std::int32_t code) { return TheBoard().Notifier().PostBatteryAlarm(code); }

bool FireSystemAlarm(std::int32_t flags) { return TheBoard().Notifier().PostSystemAlarm(flags); }

bool FireKey() { return TheBoard().Notifier().PostKey(); }

bool WaitForNotifications(std::chrono::milliseconds timeout) {
  return TheBoard().Notifier().WaitIdle(timeout);
}

void AdvanceClock(std::chrono::milliseconds by) {
  TheBoard().WithModel([&](board::BoardModel& model) { model.AdvanceClock(by); });
}

void FreezeClock(std::chrono::milliseconds at) {
  TheBoard().WithModel([&](board::BoardModel& model) { model.FreezeClock(at); });
}

std::chrono::seconds RtcTimeOfDay() {
  return TheBoard().WithModel([](board::BoardModel& model) { return model.RtcTimeOfDay(); });
}

void PowerCycle() {
  TheBoard().Change([](board::BoardModel& model) { model.RestartMcu(); });
}

void Reset() { TheBoard().Reset(); }

}  // namespace kmr4150::sim
