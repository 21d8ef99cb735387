// Library version, connection, settings storage and notification registrations.
#include "ApiCalls.h"
#include "KMR4150.h"

using kmr4150::board::Board;
using kmr4150::board::BoardModel;

uint8_t Get_BIOS_Version(char* text, int32_t size) {
  const auto result = kmr4150::board::api::ReadText(
      {"Get_BIOS_Version", {size}, {}, Board::Access::kAlways, Board::Effect::kReads}, 0, text,
      size);
  return result == 1 ? 1 : 0;
}

int32_t Get_DLL_Version(int32_t* major, int32_t* minor) {
  return Board::Instance().Handle(
      {"Get_DLL_Version", {}, {}, Board::Access::kAlways, Board::Effect::kReads},
      [&](BoardModel& model) {
        if (major == nullptr || minor == nullptr) return false;
        *major = model.State().facts.dllMajor;
        *minor = model.State().facts.dllMinor;
        return true;
      });
}

int32_t Connect(void) {
  return Board::Instance().Handle(
      {"Connect", {}, {}, Board::Access::kAlways, Board::Effect::kReads}, [](BoardModel& model) {
        if (model.ConnectRefused()) return false;
        model.SetConnected(true);
        return true;
      });
}

int32_t Disconnect(void) {
  return Board::Instance().Handle(
      {"Disconnect", {}, {}, Board::Access::kConnected, Board::Effect::kReads},
      [](BoardModel& model) {
        model.SetConnected(false);
        return true;
      });
}

int32_t SetFlashUpdate(void) {
  return Board::Instance().Handle({"SetFlashUpdate", {}, {}, Board::Access::kConnected},
                                  [](BoardModel& model) {
                                    model.SaveToFlash();
                                    return true;
                                  });
}

int32_t SetLoadDefault(void) {
  return Board::Instance().Handle({"SetLoadDefault", {}, {}, Board::Access::kConnected},
                                  [](BoardModel& model) {
                                    model.LoadDefaults();
                                    return true;
                                  });
}

int32_t RegisterBatteryCallBackFunction(KMR4150_BatteryCallback callback) {
  auto& board = Board::Instance();
  return board.Handle(
      {"RegisterBatteryCallBackFunction", {}, {}, Board::Access::kAlways, Board::Effect::kReads},
      [&](BoardModel&) {
        board.Notifier().SetBatteryCallback(callback);
        return true;
      });
}

int32_t RegisterSystemAlarmCallBackFunction(KMR4150_SystemAlarmCallback callback) {
  auto& board = Board::Instance();
  return board.Handle({"RegisterSystemAlarmCallBackFunction",
                       {},
                       {},
                       Board::Access::kAlways,
                       Board::Effect::kReads},
                      [&](BoardModel&) {
                        board.Notifier().SetSystemAlarmCallback(callback);
                        return true;
                      });
}

int32_t RegisterKeyCallBackFunction(KMR4150_KeyCallback callback) {
  auto& board = Board::Instance();
  return board.Handle(
      {"RegisterKeyCallBackFunction", {}, {}, Board::Access::kAlways, Board::Effect::kReads},
      [&](BoardModel&) {
        board.Notifier().SetKeyCallback(callback);
        return true;
      });
}
