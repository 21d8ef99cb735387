// Low-battery protection, power input type, delay times and the real-time-clock wake-up.
#include "ApiCalls.h"
#include "KMR4150.h"
#include "SettingRules.h"

using namespace kmr4150::board;
using namespace kmr4150::board::api;

namespace {

bool isTimeOfDay(int32_t hour, int32_t minute, int32_t second) {
  return inRange(hour, 0, 23) && inRange(minute, 0, 59) && inRange(second, 0, 59);
}

}  // namespace

int32_t GetStartupShutdownOption(int32_t* levelCode) {
  return readOutputs("GetStartupShutdownOption", {levelCode});
}

int32_t SetStartupShutdownOption(int32_t levelCode) {
  return changeOne("SetStartupShutdownOption", levelCode, 0, kLastVoltageLevel,
                   &Settings::voltageLevel);
}

int32_t GetPowerType(int32_t* typeCode) { return readOutputs("GetPowerType", {typeCode}); }

int32_t GetDelayTimeOption(int32_t* powerOffTimeCode, int32_t* powerOnTimeCode, int32_t* delayOff,
                           int32_t* delayOn) {
  return readOutputs("GetDelayTimeOption", {powerOffTimeCode, powerOnTimeCode, delayOff, delayOn});
}

int32_t SetDelayTimeOption(int32_t powerOffTimeCode, int32_t delayOff, int32_t powerOnTimeCode,
                           int32_t delayOn) {
  return changeSettings("SetDelayTimeOption",
                        {powerOffTimeCode, delayOff, powerOnTimeCode, delayOn}, [&](Settings& s) {
                          if (!inRange(powerOffTimeCode, 0, kLastDelayTimeCode) ||
                              !inRange(powerOnTimeCode, 0, kLastDelayTimeCode) ||
                              !allSwitches({delayOff, delayOn})) {
                            return false;
                          }
                          s.powerOffTime = powerOffTimeCode;
                          s.delayOff = delayOff;
                          s.powerOnTime = powerOnTimeCode;
                          s.delayOn = delayOn;
                          return true;
                        });
}

int32_t GetAlarmTimer(int32_t* hour, int32_t* minute, int32_t* second) {
  return readOutputs("GetAlarmTimer", {hour, minute, second});
}

int32_t SetAlarmTimer(int32_t hour, int32_t minute, int32_t second) {
  return changeSettings("SetAlarmTimer", {hour, minute, second}, [&](Settings& s) {
    if (!isTimeOfDay(hour, minute, second)) return false;
    s.alarmHour = hour;
    s.alarmMinute = minute;
    s.alarmSecond = second;
    return true;
  });
}

int32_t GetRTCStatus(int32_t* enabled) { return readOutputs("GetRTCStatus", {enabled}); }

int32_t SetRTCControl(int32_t enabled) {
  return changeSwitch("SetRTCControl", enabled, &Settings::rtcAlarm);
}

int32_t SetRTCTimer(int32_t hour, int32_t minute, int32_t second) {
  return Board::instance().call(
      {"SetRTCTimer", {hour, minute, second}, {}, Board::Access::Connected},
      [&](BoardModel& model) {
        if (!isTimeOfDay(hour, minute, second)) return false;
        model.setRtc(hour, minute, second);
        return true;
      });
}
