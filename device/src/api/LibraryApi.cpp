// Library version, connection, settings storage and notification registrations.
#include "ApiCalls.h"
#include "KMR4150.h"

using kmr4150::board::Board;
using kmr4150::board::BoardModel;

uint8_t Get_BIOS_Version(char* text, int32_t size) {
  const auto result = kmr4150::board::api::readText(
      {"Get_BIOS_Version", {size}, {}, Board::Access::Always}, 0, text, size);
  return result == 1 ? 1 : 0;
}

int32_t Get_DLL_Version(int32_t* major, int32_t* minor) {
  return Board::instance().call({"Get_DLL_Version", {}, {}, Board::Access::Always},
                                [&](BoardModel& model) {
                                  if (major == nullptr || minor == nullptr) return false;
                                  *major = model.state().facts.dllMajor;
                                  *minor = model.state().facts.dllMinor;
                                  return true;
                                });
}

int32_t Connect(void) {
  return Board::instance().call({"Connect", {}, {}, Board::Access::Always}, [](BoardModel& model) {
    if (model.connectRefused()) return false;
    model.setConnected(true);
    return true;
  });
}

int32_t Disconnect(void) {
  return Board::instance().call({"Disconnect", {}, {}, Board::Access::Connected},
                                [](BoardModel& model) {
                                  model.setConnected(false);
                                  return true;
                                });
}

int32_t SetFlashUpdate(void) {
  return Board::instance().call({"SetFlashUpdate", {}, {}, Board::Access::Connected},
                                [](BoardModel& model) {
                                  model.saveToFlash();
                                  return true;
                                });
}

int32_t SetLoadDefault(void) {
  return Board::instance().call({"SetLoadDefault", {}, {}, Board::Access::Connected},
                                [](BoardModel& model) {
                                  model.loadDefaults();
                                  return true;
                                });
}

int32_t RegisterBatteryCallBackFunction(KMR4150_BatteryCallback callback) {
  auto& board = Board::instance();
  return board.call({"RegisterBatteryCallBackFunction", {}, {}, Board::Access::Always},
                    [&](BoardModel&) {
                      board.notifier().setBatteryCallback(callback);
                      return true;
                    });
}

int32_t RegisterSystemAlarmCallBackFunction(KMR4150_SystemAlarmCallback callback) {
  auto& board = Board::instance();
  return board.call({"RegisterSystemAlarmCallBackFunction", {}, {}, Board::Access::Always},
                    [&](BoardModel&) {
                      board.notifier().setSystemAlarmCallback(callback);
                      return true;
                    });
}

int32_t RegisterKeyCallBackFunction(KMR4150_KeyCallback callback) {
  auto& board = Board::instance();
  return board.call({"RegisterKeyCallBackFunction", {}, {}, Board::Access::Always},
                    [&](BoardModel&) {
                      board.notifier().setKeyCallback(callback);
                      return true;
                    });
}
