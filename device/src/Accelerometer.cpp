#include "Accelerometer.h"

#include "LiveSignals.h"

namespace kmr4150::board {
namespace {

constexpr std::uint8_t kDevId = 0x00;
constexpr std::uint8_t kFirstUserRegister = 0x1D;  // THRESH_TAP; 0x01 to 0x1C are reserved
constexpr std::uint8_t kOfsX = 0x1E;
constexpr std::uint8_t kActTapStatus = 0x2B;
constexpr std::uint8_t kBwRate = 0x2C;
constexpr std::uint8_t kPowerCtl = 0x2D;
constexpr std::uint8_t kIntSource = 0x30;
constexpr std::uint8_t kDataX0 = 0x32;
constexpr std::uint8_t kDataZ1 = 0x37;
constexpr std::uint8_t kFifoStatus = 0x39;

constexpr std::uint8_t kMeasureBit = 0x08;
constexpr std::uint8_t kDataReadyBit = 0x80;
// An offset register step is 15.6 mg, four of the 3.9 mg data counts.
constexpr std::int32_t kCountsPerOffsetStep = 4;

bool Writable(std::size_t address) {
  if (address < kFirstUserRegister) return false;
  return address != kActTapStatus && address != kIntSource && address != kFifoStatus &&
         !(address >= kDataX0 && address <= kDataZ1);
}

bool InMap(std::uint8_t address, std::size_t count) {
  return count > 0 && address + count <= Accelerometer::kRegisterCount;
}

}  // namespace

Accelerometer::Accelerometer() {
  registers_[kDevId] = 0xE5;
  registers_[kBwRate] = 0x0A;
  // The MCU starts the sensor measuring at power-on, for the tracker.
  registers_[kPowerCtl] = kMeasureBit;
  registers_[kIntSource] = 0x02;
}

bool Accelerometer::Read(std::uint8_t address, std::span<std::uint8_t> out,
                         std::chrono::milliseconds now) {
  if (!InMap(address, out.size())) return false;
  SampleAxes(now);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = registers_[address + i];
  return true;
}

bool Accelerometer::Write(std::uint8_t address, std::span<const std::uint8_t> data) {
  if (!InMap(address, data.size())) return false;
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (!Writable(address + i)) return false;
  }
  for (std::size_t i = 0; i < data.size(); ++i) registers_[address + i] = data[i];
  return true;
}

bool Accelerometer::Force(std::uint8_t address, std::uint8_t value) {
  if (address >= kRegisterCount) return false;
  registers_[address] = value;
  if (address >= kDataX0 && address <= kDataZ1) forcedData_[address - kDataX0] = true;
  return true;
}

std::uint8_t Accelerometer::Value(std::uint8_t address, std::chrono::milliseconds now) {
  if (address >= kRegisterCount) return 0;
  SampleAxes(now);
  return registers_[address];
}

void Accelerometer::SampleAxes(std::chrono::milliseconds now) {
  if ((registers_[kPowerCtl] & kMeasureBit) == 0) return;  // standby: data registers hold
  for (int axis = 0; axis < 3; ++axis) {
    const auto offset =
        static_cast<std::int8_t>(registers_[static_cast<std::size_t>(kOfsX + axis)]);
    const auto counts =
        static_cast<std::uint16_t>(live::AxisCounts(axis, now) + offset * kCountsPerOffsetStep);
    const auto low = static_cast<std::size_t>(kDataX0 + 2 * axis);
    if (!forcedData_[low - kDataX0]) registers_[low] = static_cast<std::uint8_t>(counts & 0xFF);
    if (!forcedData_[low + 1 - kDataX0])
      registers_[low + 1] = static_cast<std::uint8_t>(counts >> 8);
  }
  registers_[kIntSource] |= kDataReadyBit;
}

}  // namespace kmr4150::board
