// Register access to the accelerometer.
#include <span>

#include "ApiCalls.h"
#include "KMR4150.h"

using namespace kmr4150::board;

int32_t GetGsensorData(uint8_t address, uint8_t* data, int32_t count) {
  return Board::Instance().Handle(
      {"GetGsensorData", {address, count}, {}, Board::Access::kConnected, Board::Effect::kReads},
      [&](BoardModel& model) {
        if (data == nullptr || count < 1) return false;
        const std::span out(data, static_cast<std::size_t>(count));
        return model.Accelerometer().Read(address, out, model.Now());
      });
}

int32_t SetGsensorData(uint8_t address, const uint8_t* data, int32_t count) {
  return Board::Instance().Handle(
      {"SetGsensorData", {address, count}, {}, Board::Access::kConnected, Board::Effect::kReads},
      [&](BoardModel& model) {
        if (data == nullptr || count < 1) return false;
        return model.Accelerometer().Write(address, {data, static_cast<std::size_t>(count)});
      });
}
