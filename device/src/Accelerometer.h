// The board's three-axis accelerometer as a register file with the register
// map of the ADXL345 (addresses 0 to 57). The axis data registers follow the
// board's motion while the sensor is in measurement mode.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <span>

namespace kmr4150::board {

class Accelerometer {
 public:
  static constexpr std::size_t kRegisterCount = 58;

  Accelerometer();

  // Reads out.size() consecutive registers from address; false (nothing read)
  // for an empty run or one that leaves the register map.
  bool Read(std::uint8_t address, std::span<std::uint8_t> out, std::chrono::milliseconds now);
  // Writes data.size() consecutive registers from address; false (nothing
  // written) if the run is empty, leaves the map or touches a reserved or
  // read-only register.
  bool Write(std::uint8_t address, std::span<const std::uint8_t> data);
  // Sets any register, read-only ones included; an axis data register set this
  // way keeps its value. False above the map.
  bool Force(std::uint8_t address, std::uint8_t value);
  std::uint8_t Value(std::uint8_t address, std::chrono::milliseconds now);

 private:
  void SampleAxes(std::chrono::milliseconds now);

  std::array<std::uint8_t, kRegisterCount> registers_{};
  std::array<bool, 6> forcedData_{};  // DATAX0 to DATAZ1
};

}  // namespace kmr4150::board
