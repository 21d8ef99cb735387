#include "BoardModel.h"

namespace kmr4150::board {
namespace {

constexpr std::size_t Index(Live value) { return static_cast<std::size_t>(value); }

constexpr std::chrono::seconds kDay{24 * 60 * 60};

}  // namespace

BoardModel::BoardModel(SteadyClock::time_point powerOn) : powerOn_(powerOn) {}

std::chrono::milliseconds BoardModel::Now() const {
  if (frozenAt_) return *frozenAt_;
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - powerOn_) +
         clockOffset_;
}

void BoardModel::AdvanceClock(std::chrono::milliseconds by) {
  if (frozenAt_) {
    *frozenAt_ += by;
  } else {
    clockOffset_ += by;
  }
}

std::int32_t BoardModel::LiveValue(Live value) const {
  if (const auto& pinned = stored_.readings[Index(value)]) return *pinned;
  const auto t = Now();
  switch (value) {
    case Live::kSupplyVoltage:
      return live::SupplyMillivolts(t);
    case Live::kInputFrequency:
      return live::InputHertz(t);
    case Live::kBatteryStatus:
      return live::BatteryStatus(LiveValue(Live::kBatteryVoltage),
                                 stored_.state.facts.ignition == 1);
    case Live::kBatteryVoltage:
      return live::BatteryMillivolts(t);
    case Live::kBatteryTemperature:
      return live::BatteryCelsius(t);
    case Live::kPseTemperature:
      return live::PseCelsius(t);
    case Live::kTotalConsumption:
      return LiveValue(Live::kPort1Consumption) + LiveValue(Live::kPort2Consumption);
    case Live::kPort1Consumption:
      return stored_.state.facts.port1Status == 1 ? live::PortWatts(1, t) : 0;
    case Live::kPort2Consumption:
      return stored_.state.facts.port2Status == 1 ? live::PortWatts(2, t) : 0;
  }
  return 0;
}

std::int32_t BoardModel::SlotValue(const OutputSlot& slot) const {
  if (const auto* setting = std::get_if<std::int32_t Settings::*>(&slot))
    return stored_.state.settings.*(*setting);
  if (const auto* fact = std::get_if<std::int32_t Facts::*>(&slot))
    return stored_.state.facts.*(*fact);
  return LiveValue(std::get<Live>(slot));
}

std::optional<std::vector<std::int32_t>> BoardModel::Outputs(std::string_view getter) const {
  const auto* entry = FindOutputGetter(getter);
  if (entry == nullptr) return std::nullopt;
  std::vector<std::int32_t> values;
  for (const auto& slot : entry->slots) values.push_back(SlotValue(slot));
  return values;
}

bool BoardModel::SetOutputs(std::string_view getter, const std::vector<std::int32_t>& values) {
  const auto* entry = FindOutputGetter(getter);
  if (entry == nullptr || entry->slots.size() != values.size()) return false;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto& slot = entry->slots[i];
    if (const auto* setting = std::get_if<std::int32_t Settings::*>(&slot)) {
      stored_.state.settings.*(*setting) = values[i];
    } else if (const auto* fact = std::get_if<std::int32_t Facts::*>(&slot)) {
      stored_.state.facts.*(*fact) = values[i];
    } else {
      stored_.readings[Index(std::get<Live>(slot))] = values[i];
    }
  }
  return true;
}

std::string* BoardModel::Text(std::string_view getter, std::size_t textIndex) {
  const auto* entry = FindTextGetter(getter);
  if (entry == nullptr || textIndex >= entry->indexCount) return nullptr;
  return &entry->field(stored_.state, textIndex);
}

void BoardModel::RestartMcu() {
  stored_.state.settings = stored_.flash;
  accelerometer_ = board::Accelerometer{};
}

void BoardModel::SetRtc(std::int32_t hour, std::int32_t minute, std::int32_t second) {
  rtcSetTo_ =
      std::chrono::hours(hour) + std::chrono::minutes(minute) + std::chrono::seconds(second);
  rtcSetAt_ = Now();
}

std::chrono::seconds BoardModel::RtcTimeOfDay() const {
  const auto running = std::chrono::duration_cast<std::chrono::seconds>(Now() - rtcSetAt_);
  return (rtcSetTo_ + running) % kDay;
}

}  // namespace kmr4150::board
