// What the MCU keeps in its settings (saved into flash, restored to defaults)
// and what it only reports about the board. Member initialisers are the
// defaults of a board fresh from the factory.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kmr4150::board {

// Everything SetFlashUpdate saves and SetLoadDefault restores.
struct Settings {
  std::int32_t wwan1Power = 1;
  std::int32_t wwan1Wakeup = 0;
  std::int32_t wwan2Power = 1;
  std::int32_t wifi1 = 1;
  std::int32_t wifi2 = 1;
  std::int32_t wifiExtra1 = 1;
  std::int32_t wifiExtra2 = 1;
  std::int32_t bt1 = 1;
  std::int32_t bt2 = 1;
  std::int32_t gps = 1;
  std::int32_t watchdogEnabled = 0;
  std::int32_t watchdogTimeout = 60;

  std::int32_t gpo1 = 1;
  std::int32_t gpo2 = 1;
  std::int32_t gpo3 = 1;
  std::int32_t gpo4 = 1;
  std::int32_t wwan1Sim = 0;
  std::int32_t wwan2Sim = 0;
  std::int32_t programLed = 0;
  std::int32_t wakeOnLan = 0;
  std::int32_t external12V = 0;
  std::int32_t external5V = 0;

  std::int32_t voltageLevel = 0;
  std::int32_t powerOffTime = 0;
  std::int32_t powerOnTime = 0;
  std::int32_t delayOff = 0;
  std::int32_t delayOn = 0;
  std::int32_t alarmHour = 0;
  std::int32_t alarmMinute = 0;
  std::int32_t alarmSecond = 0;
  std::int32_t rtcAlarm = 0;

  std::string apn = "internet";
  std::array<std::string, 2> dns{"8.8.8.8", "8.8.4.4"};
  std::string serverIp = "192.168.1.100";
  std::int32_t serverPort = 5000;
  std::string machineName = "KMR4150";
  std::array<std::string, 10> phoneNumbers{};
  std::int32_t tracker = 0;
  std::int32_t trackerMode = 0;
  std::int32_t trackerDelay = 60;
  std::int32_t trackerResponse = 60;
  std::int32_t trackerThreshtap = 128;
  std::int32_t trackerAngle = 128;
  std::int32_t sms = 0;
  std::int32_t smsCoding = 0;
  std::string smsMessage;  // raw single-byte text, read as UTF-8 for the 16-bit form

  bool operator==(const Settings&) const = default;
};

// What the board reports but no setter changes.
struct Facts {
  std::int32_t mcuVersion = 7;
  std::int32_t hwVersion = 1;
  std::int32_t ignition = 1;
  std::int32_t gpi1 = 0;
  std::int32_t gpi2 = 0;
  std::int32_t gpi3 = 0;
  std::int32_t gpi4 = 0;
  std::int32_t powerType = 0;
  std::int32_t pseFwVersion = 12;
  std::int32_t powerBudget = 60;
  std::int32_t port1Status = 1;
  std::int32_t port2Status = 1;
  std::int32_t dllMajor = 1;
  std::int32_t dllMinor = 0;
  std::string biosVersion = "R1.07";
  std::string imei = "356938035643809";

  bool operator==(const Facts&) const = default;
};

// Limits of what the MCU stores, in characters.
inline constexpr std::size_t kApnCapacity = 64;
inline constexpr std::size_t kAddressCapacity = 15;
inline constexpr std::size_t kMachineNameCapacity = 15;
inline constexpr std::size_t kPhoneNumberBuffer = 20;  // the caller's buffer, NUL included
inline constexpr std::size_t kSmsAsciiCapacity = 127;
inline constexpr std::size_t kSmsUnicodeCapacity = 63;

}  // namespace kmr4150::board

namespace kmr4150::board {

struct BoardState {
  Settings settings;
  Facts facts;
  bool operator==(const BoardState&) const = default;
};

}  // namespace kmr4150::board
