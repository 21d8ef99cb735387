// The control interface: tests reach the one board of the process through it.
#include "Board.h"
#include "KMR4150SimControl.h"

namespace kmr4150::sim {
namespace {

board::Board& theBoard() { return board::Board::instance(); }

}  // namespace

std::vector<JournalEntry> journal() { return theBoard().journal(); }

void clearJournal() { theBoard().clearJournal(); }

void failFunction(const std::string& function, std::int32_t result) {
  theBoard().failFunction(function, result);
}

void clearFailures() { theBoard().clearFailures(); }

void setConnectFails(bool fails) {
  theBoard().withModel([&](board::BoardModel& model) { model.setConnectRefused(fails); });
}

bool setOutputs(const std::string& getter, const std::vector<std::int32_t>& values) {
  return theBoard().withModel(
      [&](board::BoardModel& model) { return model.setOutputs(getter, values); });
}

bool setText(const std::string& getter, const std::string& text) {
  return setText(getter, 0, text);
}

bool setText(const std::string& getter, std::int32_t index, const std::string& text) {
  if (index < 0) return false;
  return theBoard().withModel([&](board::BoardModel& model) {
    std::string* target = model.text(getter, static_cast<std::size_t>(index));
    if (target == nullptr) return false;
    *target = text;
    return true;
  });
}

void setDllVersion(std::int32_t major, std::int32_t minor) {
  theBoard().withModel([&](board::BoardModel& model) {
    model.state().facts.dllMajor = major;
    model.state().facts.dllMinor = minor;
  });
}

bool setRegister(std::uint8_t reg, std::uint8_t value) {
  return theBoard().withModel(
      [&](board::BoardModel& model) { return model.accelerometer().force(reg, value); });
}

std::uint8_t registerValue(std::uint8_t reg) {
  return theBoard().withModel(
      [&](board::BoardModel& model) { return model.accelerometer().value(reg, model.now()); });
}

void fireBatteryAlarm(std::int32_t code) { theBoard().notifier().postBatteryAlarm(code); }

void fireSystemAlarm(std::int32_t flags) { theBoard().notifier().postSystemAlarm(flags); }

void fireKey() { theBoard().notifier().postKey(); }

bool waitForNotifications(std::chrono::milliseconds timeout) {
  return theBoard().notifier().waitIdle(timeout);
}

void advanceClock(std::chrono::milliseconds by) {
  theBoard().withModel([&](board::BoardModel& model) { model.advanceClock(by); });
}

void FreezeClock(std::chrono::milliseconds at) {
  theBoard().withModel([&](board::BoardModel& model) { model.freezeClock(at); });
}

std::chrono::seconds rtcTimeOfDay() {
  return theBoard().withModel([](board::BoardModel& model) { return model.rtcTimeOfDay(); });
}

void powerCycle() {
  theBoard().withModel([](board::BoardModel& model) { model.restartMcu(); });
}

void reset() { theBoard().reset(); }

}  // namespace kmr4150::sim
