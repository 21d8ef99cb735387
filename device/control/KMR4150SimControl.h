// Control interface of the simulated KMR4150 board: lets tests watch every call
// of the device functions, force failures, set what the board reports and raise
// its notifications. Exported from the same libKMR4150.so as the device
// functions; a real device library does not have it.
#ifndef KMR4150_SIM_CONTROL_H
#define KMR4150_SIM_CONTROL_H

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "KMR4150.h"

namespace kmr4150::sim {

struct JournalEntry {
  std::string function;  // e.g. "SetWWANControl"
  std::vector<std::int64_t>
      args;  // input values passed by value, in order (pointers/outputs not recorded)
  std::string
      text;  // text argument of text setters (UTF-8; 16-bit texts converted), empty otherwise
  std::chrono::steady_clock::time_point time;
};

// Every call of the 94 device functions, in order, with its time-stamp; calls
// that failed (unconnected, forced failure, invalid value) are recorded too.
// Only the latest 100000 calls are kept.
KMR4150_API std::vector<JournalEntry> Journal();
KMR4150_API void ClearJournal();

// With a state file (KMR4150_SIM_STATE), what the functions below change, but for the
// connection, the clock, the accelerometer and the notifications, reaches every program on
// that file; a change that the file refuses (damaged, or not writable: said on the standard
// error stream) is undone, and those that answer say false.

// That function returns `result` (not 1) without any effect until cleared;
// for Get_BIOS_Version a failure returns 0.
KMR4150_API void FailFunction(const std::string& function, std::int32_t result = 0);
// A getter (a function named Get..., Get_BIOS_Version and Get_DLL_Version included) fails
// as the board refusing it would, the next `times` calls, or until cleared when times is 0.
// False for any other name or a negative count.
KMR4150_API bool FailGetter(const std::string& getter, std::int32_t times = 0);
// The same, saying why not: nullopt once the failure is set, else the reason, e.g.
// "SetGPSControl cannot be made to fail", or why the state file did not keep it, naming it.
KMR4150_API std::optional<std::string> FailGetterRefusal(const std::string& getter,
                                                         std::int32_t times = 0);
// Undoes FailFunction or FailGetter of that function.
KMR4150_API bool ClearFailure(const std::string& function);
KMR4150_API bool ClearFailures();
// Undoes FailGetter of a getter, or with none every failure, saying why not: nullopt once
// cleared (also when there was nothing to clear), else the reason, e.g. "GetNothing cannot be
// made to fail" for what FailGetter refuses, or why the state file did not keep it, naming it.
KMR4150_API std::optional<std::string> ClearGetterFailureRefusal(const std::string& getter);
KMR4150_API std::optional<std::string> ClearFailuresRefusal();
// Connect returns a failure (and the board stays disconnected).
KMR4150_API void SetConnectFails(bool fails);

// Sets what a getter reports through its outputs, in the order of its output
// arguments, e.g. SetOutputs("GetHWVersion", {25}); SetOutputs("GetWWANStatus", {1, 0, 2}).
// Returns false for an unknown getter, a text getter, GetGsensorData, a wrong
// number of values, or a change that the board's state file did not keep (see
// KMR4150_SIM_STATE). Values are taken as given, out of range or not. They stay
// until a setter changes them; live values (voltages, temperatures,
// consumptions, frequency, battery status) stop moving once set this way.
// Get_DLL_Version is set with SetDllVersion.
KMR4150_API bool SetOutputs(const std::string& getter, const std::vector<std::int32_t>& values);
// The same, saying why not: nullopt once the values are set, else the reason, e.g.
// "unknown getter: GetNothing".
KMR4150_API std::optional<std::string> SetOutputsRefusal(const std::string& getter,
                                                         const std::vector<std::int32_t>& values);
// Sets the text a text getter reports: Get_BIOS_Version, GetIMEI, GetMachineName,
// Get3GAPN, Get3GServerIP, GetSMSContent_ASCII, GetSMSContent_Unicode (both
// show the one SMS message), and Get3GDNS / GetPhoneNumber for server or slot 0.
// Any length is taken; a read cuts the text to the caller's buffer.
// Returns false for any other getter.
KMR4150_API bool SetText(const std::string& getter, const std::string& text);
// Get3GDNS (server 0 or 1) and GetPhoneNumber (slot 0 to 9); false for any
// other getter or an index out of range.
KMR4150_API bool SetText(const std::string& getter, std::int32_t index, const std::string& text);
KMR4150_API void SetDllVersion(std::int32_t major, std::int32_t minor);

// Accelerometer register file (addresses 0 to 57, map of the ADXL345).
// SetRegister writes any register, read-only ones included; a data register
// (50 to 55) set this way stops moving. Returns false above address 57.
KMR4150_API bool SetRegister(std::uint8_t reg, std::uint8_t value);
KMR4150_API std::uint8_t RegisterValue(std::uint8_t reg);

// Notifications, delivered to the registered callback on the library's own
// thread, never inside the caller's call; dropped when no callback is registered.
// While 1024 wait for delivery, the caller waits for room, 2 s at most; false when
// none came (the callbacks are stuck) and the notification was not raised.
KMR4150_API bool FireBatteryAlarm(std::int32_t code);
KMR4150_API bool FireSystemAlarm(std::int32_t flags);
KMR4150_API bool FireKey();
// Until every fired notification has been delivered; false on time-out.
KMR4150_API bool WaitForNotifications(std::chrono::milliseconds timeout);

// The board's clock drives the live values, the accelerometer and the real-time
// clock. It runs in real time from power-on; AdvanceClock moves it forward, so
// tests need not wait for values to move.
KMR4150_API void AdvanceClock(std::chrono::milliseconds by);
// Stops the board's clock at `at` since power-on: from then on it moves only by
// AdvanceClock, so what a test reads does not depend on the machine's speed.
// Until Reset.
KMR4150_API void FreezeClock(std::chrono::milliseconds at);
// Time of day of the MCU's real-time clock, as last set by SetRTCTimer and
// running since (midnight at power-on).
KMR4150_API std::chrono::seconds RtcTimeOfDay();
// Restarts the MCU: the settings come back from its flash (as last saved by
// SetFlashUpdate, else the defaults) and the accelerometer to its own defaults.
// The connection is kept.
KMR4150_API void PowerCycle();

// Back to the power-on state: defaults (also in flash), disconnected, journal and
// failures cleared, fail flags off, callbacks withdrawn, pending notifications
// dropped, set outputs and texts undone, clock restarted in real time.
KMR4150_API void Reset();

}  // namespace kmr4150::sim

#endif  // KMR4150_SIM_CONTROL_H
