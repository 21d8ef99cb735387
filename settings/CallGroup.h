// The device calls behind the settings, the only code that calls a setting's getter or setter.
// A setter often takes several settings at once (the WWAN setter takes three radios), so the unit
// of reading and writing is a group: the settings one setter writes together, read by their getter
// in the same order.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CallOutcome.h"
#include "Setting.h"

namespace kmr4150::settings {

// Why a member's value cannot go with the others' (without the key).
struct MemberProblem {
  std::size_t member = 0;
  std::string reason;
};

struct CallGroup {
  std::string_view getter;
  std::string_view setter;
  std::vector<const Setting*> members;
  // Reads the members' values, in member order, into values (sized like members).
  std::function<CallOutcome(std::span<Value> values)> read;
  // Writes the members' values, in member order.
  std::function<CallOutcome(std::span<const Value> values)> write;
  // Why values, each valid on its own, cannot go together, blaming one member; empty when any
  // can.
  std::function<std::optional<MemberProblem>(std::span<const Value> values)> check = {};
};

// Every group, in the order a profile is applied; each setting of the catalogue belongs to
// exactly one.
std::span<const CallGroup> Groups();

// The group a setting belongs to, with the setting's position in it; nullptr for an unknown key.
struct SettingPlace {
  const CallGroup* group = nullptr;
  std::size_t member = 0;
};
SettingPlace FindSetting(std::string_view key);

// The group a setting of the catalogue belongs to.
const CallGroup& GroupOf(const Setting& setting);

// A group of codes only, read and written with its member codes in member order: the codes,
// or nothing when the getter failed.
std::optional<std::vector<std::int32_t>> ReadCodes(const Setting& member);
CallOutcome WriteCodes(const Setting& member, std::initializer_list<std::int32_t> codes);

// ---- The calls of a group that a setup page makes one at a time ----
// Every one is also what the groups call, so a setting reaches the device through one binding.
// Writers hold the board lock (BoardLock) around them.

// Both watchdog values come from one getter, which the page reads once for both.
CallOutcome ReadWatchdogConfig(std::int32_t& enabled, std::int32_t& timeoutSeconds);

// The computer's local time of day, which the MCU's clock is set to before the wake-up time.
struct TimeOfDay {
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;
};
using TimeOfDayClock = std::function<TimeOfDay()>;
TimeOfDay SystemTimeOfDay();
// Sets the MCU's clock to clock's time, then the wake-up time; a failed clock setting leaves
// the wake-up time unsent.
CallOutcome WriteAlarmTime(const TimeOfDayClock& clock, std::int32_t hour, std::int32_t minute,
                           std::int32_t second);
// Whether outcome, of WriteAlarmTime, is a failed setting of the clock.
bool ClockSetFailed(const CallOutcome& outcome);

// A phone-number slot, as the page's slot list gives it.
CallOutcome ReadPhoneNumber(std::int32_t slot, std::string& number);
CallOutcome WritePhoneNumber(std::int32_t slot, const std::string& number);

// The SMS coding and text, each on its own; texts up to their first NUL, as the device's bytes
// or wide units.
CallOutcome ReadSmsCoding(std::int32_t& coding);
CallOutcome WriteSmsCoding(std::int32_t coding);
CallOutcome ReadSmsAsciiText(std::string& text);
CallOutcome ReadSmsUnicodeText(std::u16string& text);
CallOutcome WriteSmsAsciiText(const std::string& text);
CallOutcome WriteSmsUnicodeText(std::u16string_view text);

}  // namespace kmr4150::settings
