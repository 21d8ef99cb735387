// Low-battery protection, power input type, delay times and the real-time-clock wake-up.
#include "ApiCalls.h"
#include "KMR4150.h"
#include "SettingRules.h"

using namespace kmr4150::board;
using namespace kmr4150::board::api;

namespace {

// The limits are inclusive: 23:59:59 passes, while 24:00:00 and a second of 60 are refused. The
// alarm and the clock share this test.
bool IsTimeOfDay(int32_t hour, int32_t minute, int32_t second) {
  return InRange(hour, 0, 23) && InRange(minute, 0, 59) && InRange(second, 0, 59);
}

}  // namespace

int32_t GetStartupShutdownOption(int32_t* levelCode) {
  return ReadOutputs("GetStartupShutdownOption", {levelCode});
}

// Accepts the codes from 0 to kLastVoltageLevel, both included; a refused code leaves voltageLevel
// as it was.
int32_t SetStartupShutdownOption(int32_t levelCode) {
  return ChangeOne("SetStartupShutdownOption", levelCode, 0, kLastVoltageLevel,
                   &Settings::voltageLevel);
}

int32_t GetPowerType(int32_t* typeCode) { return ReadOutputs("GetPowerType", {typeCode}); }

int32_t GetDelayTimeOption(int32_t* powerOffTimeCode, int32_t* powerOnTimeCode, int32_t* delayOff,
                           int32_t* delayOn) {
  return ReadOutputs("GetDelayTimeOption", {powerOffTimeCode, powerOnTimeCode, delayOff, delayOn});
}

// The argument order differs from GetDelayTimeOption, which gives both time codes first. Here each
// time code is followed by its own switch, so values passed on in the getter's order would put the
// power-on code into delayOff.
int32_t SetDelayTimeOption(int32_t powerOffTimeCode, int32_t delayOff, int32_t powerOnTimeCode,
                           int32_t delayOn) {
  return ChangeSettings("SetDelayTimeOption",
                        {powerOffTimeCode, delayOff, powerOnTimeCode, delayOn}, [&](Settings& s) {
                          // The four values are stored only if all pass, so a bad delayOn also
                          // keeps the new time codes out.
                          if (!InRange(powerOffTimeCode, 0, kLastDelayTimeCode) ||
                              !InRange(powerOnTimeCode, 0, kLastDelayTimeCode) ||
                              !AllSwitches({delayOff, delayOn})) {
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
  return ReadOutputs("GetAlarmTimer", {hour, minute, second});
}

// Stores the time only; whether the alarm is on is the separate field rtcAlarm, set by
// SetRTCControl.
int32_t SetAlarmTimer(int32_t hour, int32_t minute, int32_t second) {
  return ChangeSettings("SetAlarmTimer", {hour, minute, second}, [&](Settings& s) {
    if (!IsTimeOfDay(hour, minute, second)) return false;
    s.alarmHour = hour;
    s.alarmMinute = minute;
    s.alarmSecond = second;
    return true;
  });
}

int32_t GetRTCStatus(int32_t* enabled) { return ReadOutputs("GetRTCStatus", {enabled}); }

int32_t SetRTCControl(int32_t enabled) {
  return ChangeSwitch("SetRTCControl", enabled, &Settings::rtcAlarm);
}

int32_t SetRTCTimer(int32_t hour, int32_t minute, int32_t second) {
  return Board::Instance().Handle(
      {"SetRTCTimer", {hour, minute, second}, {}, Board::Access::kConnected, Board::Effect::kReads},
      [&](BoardModel& model) {
        if (!IsTimeOfDay(hour, minute, second)) return false;
        model.SetRtc(hour, minute, second);
        return true;
      });
}
