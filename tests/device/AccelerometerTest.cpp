/*
 * Drives the simulated accelerometer's registers through GetGsensorData and SetGsensorData, on the
 * connected board with a frozen clock that BoardTest sets up. Where a test must not rely on the
 * calls it checks, it looks at or sets a register from the simulator's side with RegisterValue and
 * SetRegister. Time passes only in AdvanceClock, so two reads with no advance between them see the
 * same moment. The sensor measures from power-on; a test that needs still data registers first
 * writes 0 to kPowerCtl.
 */
#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "BoardFixture.h"

namespace {

namespace sim = kmr4150::sim;
using namespace std::chrono_literals;

constexpr uint8_t kDevId = 0;
constexpr uint8_t kThreshTap = 29;
constexpr uint8_t kActTapStatus = 43;
constexpr uint8_t kBwRate = 44;
constexpr uint8_t kPowerCtl = 45;
constexpr uint8_t kDataX0 = 50;
constexpr uint8_t kFifoStatus = 57;

struct Axes {
  int32_t x, y, z;
};

Axes ReadAxes() {
  // One byte more than is asked for: the seventh must stay 0, which shows that the call does not
  // write past the count.
  std::array<uint8_t, 7> bytes{};
  EXPECT_EQ(GetGsensorData(kDataX0, bytes.data(), 6), 1);
  const auto axis = [&](std::size_t i) {
    // Low byte first. The cast to int16_t brings the sign back: FF FF joins to 65535 and becomes
    // -1.
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
  };
  EXPECT_EQ(bytes[6], 0) << "reads exactly the count asked for";
  return {axis(0), axis(1), axis(2)};
}

uint8_t ReadRegister(uint8_t address) {
  // Neither 0 nor a value expected here, so a call that returns 1 without writing shows up.
  uint8_t value = 0xEE;
  EXPECT_EQ(GetGsensorData(address, &value, 1), 1);
  return value;
}

using AccelerometerTest = BoardTest;

TEST_F(AccelerometerTest, RegisterFileHasTheSensorsPowerOnValues) {
  EXPECT_EQ(ReadRegister(kDevId), 0xE5);
  EXPECT_EQ(ReadRegister(kBwRate), 0x0A);
  // 29 registers from 29 end exactly at kFifoStatus, 57. The index is the address less 29, so
  // kBwRate is at 15.
  std::array<uint8_t, 29> run{};
  ASSERT_EQ(GetGsensorData(kThreshTap, run.data(), 29), 1);
  EXPECT_EQ(run[kBwRate - kThreshTap], 0x0A);
  EXPECT_EQ(run[kFifoStatus - kThreshTap], 0);
}

TEST_F(AccelerometerTest, WritesReachReadWriteRegistersOnly) {
  const uint8_t tap = 0x30;
  ASSERT_EQ(SetGsensorData(kThreshTap, &tap, 1), 1);
  EXPECT_EQ(ReadRegister(kThreshTap), 0x30);
  const std::array<uint8_t, 3> offsets{1, 2, 3};
  ASSERT_EQ(SetGsensorData(30, offsets.data(), 3), 1);
  EXPECT_EQ(sim::RegisterValue(31), 2);

  const uint8_t standby = 0x00;  // so the data registers hold still while compared
  ASSERT_EQ(SetGsensorData(kPowerCtl, &standby, 1), 1);
  const uint8_t value = 0x55;
  // Read-only registers, addresses in the gaps of the map, and 58, one past its end.
  for (const uint8_t refused :
       {kDevId, uint8_t{5}, uint8_t{28}, kActTapStatus, kDataX0, kFifoStatus, uint8_t{58}}) {
    SCOPED_TRACE(static_cast<int>(refused));
    const uint8_t before = sim::RegisterValue(refused);
    EXPECT_EQ(SetGsensorData(refused, &value, 1), 0);
    EXPECT_EQ(sim::RegisterValue(refused), before);
  }
  // The run covers 42 and 43. 42 alone must stay 0 too, so the whole run is checked before its
  // first byte is written.
  const std::array<uint8_t, 2> pair{0x11, 0x22};
  EXPECT_EQ(SetGsensorData(42, pair.data(), 2), 0) << "a run reaching the read-only ACT_TAP_STATUS";
  EXPECT_EQ(sim::RegisterValue(42), 0) << "refused runs write nothing";
}

TEST_F(AccelerometerTest, RunsOutsideTheMapAreRefused) {
  std::array<uint8_t, 4> buffer{};
  // 56, 57 and 58: only the last one is outside, and the run is still refused.
  EXPECT_EQ(GetGsensorData(56, buffer.data(), 3), 0);
  EXPECT_EQ(GetGsensorData(58, buffer.data(), 1), 0);
  EXPECT_EQ(GetGsensorData(0, buffer.data(), 0), 0);
  EXPECT_EQ(GetGsensorData(0, nullptr, 1), 0);
  EXPECT_EQ(SetGsensorData(kThreshTap, nullptr, 1), 0);
}

TEST_F(AccelerometerTest, AxesMoveWhileMeasuringAndHoldInStandby) {
  std::vector<Axes> samples;
  for (int tick = 0; tick < 40; ++tick) {
    samples.push_back(ReadAxes());
    sim::AdvanceClock(100ms);
  }
  bool moved = false;
  for (const auto& a : samples) {
    EXPECT_NEAR(a.z, 256, 32) << "lying flat, Z feels 1 g (256 counts)";
    EXPECT_NEAR(a.x, 0, 32);
    EXPECT_NEAR(a.y, 0, 32);
    // One sample that differs from the first is enough, as neighbouring samples may round to the
    // same count.
    moved = moved || a.x != samples.front().x;
  }
  EXPECT_TRUE(moved);

  const uint8_t standby = 0x00;
  ASSERT_EQ(SetGsensorData(kPowerCtl, &standby, 1), 1);
  const Axes held = ReadAxes();
  for (int tick = 0; tick < 10; ++tick) {
    sim::AdvanceClock(130ms);
    const Axes now = ReadAxes();
    EXPECT_EQ(now.x, held.x);
    EXPECT_EQ(now.z, held.z);
  }
}

TEST_F(AccelerometerTest, OffsetRegistersShiftTheirAxis) {
  const Axes before = ReadAxes();
  const uint8_t offsetZ = 0xFE;  // -2 steps of 15.6 mg = -8 counts
  ASSERT_EQ(SetGsensorData(32, &offsetZ, 1), 1);
  const Axes after = ReadAxes();
  EXPECT_EQ(after.z, before.z - 8) << "the board's clock stood still between the two reads";
}

TEST_F(AccelerometerTest, DataRegistersSetByTheControlInterfaceStayPut) {
  // FF FF 00 01 34 12: -1, 256, 4660.
  const std::array<uint8_t, 6> bytes{0xFF, 0xFF, 0x00, 0x01, 0x34, 0x12};
  // SetGsensorData refuses these registers; the control interface may set them. The sensor is
  // still measuring, so the loop below shows that set values win over the simulated motion.
  for (uint8_t i = 0; i < 6; ++i)
    ASSERT_TRUE(sim::SetRegister(static_cast<uint8_t>(kDataX0 + i), bytes[i]));
  EXPECT_FALSE(sim::SetRegister(58, 0));
  for (int tick = 0; tick < 5; ++tick) {
    const Axes a = ReadAxes();
    EXPECT_EQ(a.x, -1);
    EXPECT_EQ(a.y, 256);
    EXPECT_EQ(a.z, 4660);
    sim::AdvanceClock(300ms);
  }
}

}  // namespace
