#include "BoardModel.h"

namespace kmr4150::board {
namespace {

constexpr std::size_t index(Live value) { return static_cast<std::size_t>(value); }

constexpr std::chrono::seconds kDay{24 * 60 * 60};

}  // namespace

BoardModel::BoardModel(SteadyClock::time_point powerOn) : powerOn_(powerOn) {}

std::chrono::milliseconds BoardModel::now() const {
  if (frozenAt_) return *frozenAt_;
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - powerOn_) +
         clockOffset_;
}

void BoardModel::advanceClock(std::chrono::milliseconds by) {
  if (frozenAt_) {
    *frozenAt_ += by;
  } else {
    clockOffset_ += by;
  }
}

std::int32_t BoardModel::liveValue(Live value) const {
  if (const auto& pinned = pinned_[index(value)]) return *pinned;
  const auto t = now();
  switch (value) {
    case Live::SupplyVoltage:
      return live::supplyMillivolts(t);
    case Live::InputFrequency:
      return live::inputHertz(t);
    case Live::BatteryStatus:
      return live::batteryStatus(liveValue(Live::BatteryVoltage), state_.facts.ignition == 1);
    case Live::BatteryVoltage:
      return live::batteryMillivolts(t);
    case Live::BatteryTemperature:
      return live::batteryCelsius(t);
    case Live::PseTemperature:
      return live::pseCelsius(t);
    case Live::TotalConsumption:
      return liveValue(Live::Port1Consumption) + liveValue(Live::Port2Consumption);
    case Live::Port1Consumption:
      return state_.facts.port1Status == 1 ? live::portWatts(1, t) : 0;
    case Live::Port2Consumption:
      return state_.facts.port2Status == 1 ? live::portWatts(2, t) : 0;
  }
  return 0;
}

std::int32_t BoardModel::slotValue(const OutputSlot& slot) const {
  if (const auto* setting = std::get_if<std::int32_t Settings::*>(&slot))
    return state_.settings.*(*setting);
  if (const auto* fact = std::get_if<std::int32_t Facts::*>(&slot)) return state_.facts.*(*fact);
  return liveValue(std::get<Live>(slot));
}

std::optional<std::vector<std::int32_t>> BoardModel::outputs(std::string_view getter) const {
  const auto* entry = findOutputGetter(getter);
  if (entry == nullptr) return std::nullopt;
  std::vector<std::int32_t> values;
  for (const auto& slot : entry->slots) values.push_back(slotValue(slot));
  return values;
}

bool BoardModel::setOutputs(std::string_view getter, const std::vector<std::int32_t>& values) {
  const auto* entry = findOutputGetter(getter);
  if (entry == nullptr || entry->slots.size() != values.size()) return false;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto& slot = entry->slots[i];
    if (const auto* setting = std::get_if<std::int32_t Settings::*>(&slot)) {
      state_.settings.*(*setting) = values[i];
    } else if (const auto* fact = std::get_if<std::int32_t Facts::*>(&slot)) {
      state_.facts.*(*fact) = values[i];
    } else {
      pinned_[index(std::get<Live>(slot))] = values[i];
    }
  }
  return true;
}

std::string* BoardModel::text(std::string_view getter, std::size_t textIndex) {
  const auto* entry = findTextGetter(getter);
  if (entry == nullptr || textIndex >= entry->indexCount) return nullptr;
  return &entry->field(state_, textIndex);
}

void BoardModel::restartMcu() {
  state_.settings = flash_;
  accelerometer_ = Accelerometer{};
}

void BoardModel::setRtc(std::int32_t hour, std::int32_t minute, std::int32_t second) {
  rtcSetTo_ =
      std::chrono::hours(hour) + std::chrono::minutes(minute) + std::chrono::seconds(second);
  rtcSetAt_ = now();
}

std::chrono::seconds BoardModel::rtcTimeOfDay() const {
  const auto running = std::chrono::duration_cast<std::chrono::seconds>(now() - rtcSetAt_);
  return (rtcSetTo_ + running) % kDay;
}

}  // namespace kmr4150::board
