/*
 * KMR4150 device library: the 94 functions through which programs reach the
 * board's microcontroller (MCU).
 *
 * Conventions shared by every function:
 * - The result is an int32_t; exactly 1 is success, any other value failure.
 *   The one exception is Get_BIOS_Version, whose one-byte result is non-zero
 *   on success.
 * - Values read come back through int32_t pointers and are valid only after a
 *   result of 1.
 * - A text read takes a zero-filled char buffer followed by its size in bytes;
 *   the library leaves a NUL-terminated text that fits the buffer.
 * - A text written takes a pointer to the text and its length in characters,
 *   without the terminator.
 * - 16-bit (UTF-16) texts are char16_t.
 * - Everything but Get_BIOS_Version, Get_DLL_Version and the three callback
 *   registrations answers only between Connect and Disconnect.
 * - Callbacks are invoked on a thread of the library's own, never from inside
 *   a call of these functions.
 */
#ifndef KMR4150_H
#define KMR4150_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

/* Exported whatever visibility the library is built with. */
#define KMR4150_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Battery alarm: the low 8 bits are the code (1 low battery, 2 over temperature, 3 both). */
typedef void (*KMR4150_BatteryCallback)(int32_t code);
/* System alarm: the low 8 bits are flags (1 over voltage, 2 lower voltage, 4 over temperature, 8
 * lower temperature). */
typedef void (*KMR4150_SystemAlarmCallback)(int32_t flags);
/* The sleep key was pressed. */
typedef void (*KMR4150_KeyCallback)(void);

/* ---- Library, connection and settings storage ---- */

/* Copies the BIOS version text into text (size bytes, NUL-terminated); non-zero on success. Works
 * unconnected. */
KMR4150_API uint8_t Get_BIOS_Version(char* text, int32_t size);
/* The library's version, major then minor. Works unconnected. */
KMR4150_API int32_t Get_DLL_Version(int32_t* major, int32_t* minor);
/* Opens the connection to the MCU. */
KMR4150_API int32_t Connect(void);
/* Closes the connection to the MCU. */
KMR4150_API int32_t Disconnect(void);
/* Saves the current settings into the MCU's flash. */
KMR4150_API int32_t SetFlashUpdate(void);
/* Restores the MCU's default settings. */
KMR4150_API int32_t SetLoadDefault(void);
/* Registers the battery alarm callback (replaces any earlier one; NULL withdraws it). Works
 * unconnected. */
KMR4150_API int32_t RegisterBatteryCallBackFunction(KMR4150_BatteryCallback callback);
/* Registers the system alarm callback (replaces any earlier one; NULL withdraws it). Works
 * unconnected. */
KMR4150_API int32_t RegisterSystemAlarmCallBackFunction(KMR4150_SystemAlarmCallback callback);
/* Registers the sleep-key callback (replaces any earlier one; NULL withdraws it). Works
 * unconnected. */
KMR4150_API int32_t RegisterKeyCallBackFunction(KMR4150_KeyCallback callback);

/* ---- System information ---- */

/* MCU firmware version as an integer. */
KMR4150_API int32_t GetMCUVersion(int32_t* version);
/* Hardware revision: 0 is revision A, 1 is B, and so on. */
KMR4150_API int32_t GetHWVersion(int32_t* revision);
/* Ignition: 0 off, 1 on. */
KMR4150_API int32_t GetIgnitionStatus(int32_t* ignition);
/* Input supply voltage in millivolts. */
KMR4150_API int32_t GetSupplyVoltage(int32_t* millivolts);
/* Input frequency in hertz. */
KMR4150_API int32_t GetInputFrequency(int32_t* hertz);

/* ---- Radio modules and watchdog (each state 0 disabled, 1 enabled) ---- */

/* WWAN1 power, WWAN1 wake-up, WWAN2 power. */
KMR4150_API int32_t GetWWANStatus(int32_t* wwan1Power, int32_t* wwan1Wakeup, int32_t* wwan2Power);
/* Sets WWAN1 power, WWAN1 wake-up, WWAN2 power. */
KMR4150_API int32_t SetWWANControl(int32_t wwan1Power, int32_t wwan1Wakeup, int32_t wwan2Power);
/* WiFi 1, WiFi 2, then two further module values (callers pass 1 and 1 when setting). */
KMR4150_API int32_t GetWiFiStatus(int32_t* wifi1, int32_t* wifi2, int32_t* extra1, int32_t* extra2);
/* Sets WiFi 1, WiFi 2 and the two further values. */
KMR4150_API int32_t SetWiFiControl(int32_t wifi1, int32_t wifi2, int32_t extra1, int32_t extra2);
/* Bluetooth 1, Bluetooth 2. */
KMR4150_API int32_t GetBTStatus(int32_t* bt1, int32_t* bt2);
/* Sets Bluetooth 1, Bluetooth 2. */
KMR4150_API int32_t SetBTControl(int32_t bt1, int32_t bt2);
/* GPS power. */
KMR4150_API int32_t GetGPSStatus(int32_t* gps);
/* Sets GPS power. */
KMR4150_API int32_t SetGPSControl(int32_t gps);
/* Watchdog enabled (0 or 1), then its time-out in seconds. */
KMR4150_API int32_t GetWatchdogConfig(int32_t* enabled, int32_t* timeoutSeconds);
/* Enables (1) or disables (0) the watchdog. */
KMR4150_API int32_t SetWatchdogControl(int32_t enabled);
/* Sets the watchdog time-out in seconds. */
KMR4150_API int32_t SetWatchdogTimer(int32_t timeoutSeconds);

/* ---- Inputs, outputs and switches ---- */

/* GPO 1 to 4, each 0 low, 1 high. */
KMR4150_API int32_t GetGPOStatus(int32_t* gpo1, int32_t* gpo2, int32_t* gpo3, int32_t* gpo4);
/* Drives GPO 1 to 4, each 0 low, 1 high. */
KMR4150_API int32_t SetGPOControl(int32_t gpo1, int32_t gpo2, int32_t gpo3, int32_t gpo4);
/* GPI 1 to 4, each 0 low, 1 high. */
KMR4150_API int32_t GetGPIStatus(int32_t* gpi1, int32_t* gpi2, int32_t* gpi3, int32_t* gpi4);
/* SIM of WWAN1 (0 SIM card 1, 1 SIM card 2), then of WWAN2 (0 SIM card 3, 1 SIM card 4). */
KMR4150_API int32_t GetSIMCardStatus(int32_t* wwan1Sim, int32_t* wwan2Sim);
/* Selects the SIM of WWAN1, then of WWAN2 (0 the first card of the module, 1 the second). */
KMR4150_API int32_t SetSIMCardSelect(int32_t wwan1Sim, int32_t wwan2Sim);
/* Program LED: 0 off, 1 on. */
KMR4150_API int32_t GetProgramLEDStatus(int32_t* on);
/* Switches the program LED: 0 off, 1 on. */
KMR4150_API int32_t SetProgramLEDControl(int32_t on);
/* Wake on LAN: 0 disabled, 1 enabled. */
KMR4150_API int32_t GetWakeOnLanStatus(int32_t* enabled);
/* Enables (1) or disables (0) wake on LAN. */
KMR4150_API int32_t SetWakeOnLanControl(int32_t enabled);
/* External 12 V output: 0 disabled, 1 enabled. */
KMR4150_API int32_t GetExternal12VStatus(int32_t* enabled);
/* Enables (1) or disables (0) the external 12 V output. */
KMR4150_API int32_t SetExternal12VControl(int32_t enabled);
/* External 5 V output: 0 disabled, 1 enabled. */
KMR4150_API int32_t GetExternal5VStatus(int32_t* enabled);
/* Enables (1) or disables (0) the external 5 V output. */
KMR4150_API int32_t SetExternal5VControl(int32_t enabled);

/* ---- Power management and wake-up ---- */

/* Low-battery protection voltage level code, 0 to 3. */
KMR4150_API int32_t GetStartupShutdownOption(int32_t* levelCode);
/* Sets the low-battery protection voltage level code, 0 to 3. */
KMR4150_API int32_t SetStartupShutdownOption(int32_t levelCode);
/* Power input type: 0 9~36V (default), 1 reserved (9~36), 2 24V, 3 12V. */
KMR4150_API int32_t GetPowerType(int32_t* typeCode);
/* Power-off time code (0-7), power-on time code (0-7), delay-off state, delay-on state. */
KMR4150_API int32_t GetDelayTimeOption(int32_t* powerOffTimeCode, int32_t* powerOnTimeCode,
                                       int32_t* delayOff, int32_t* delayOn);
/* Sets, in this order: power-off time code, delay-off state, power-on time code, delay-on state. */
KMR4150_API int32_t SetDelayTimeOption(int32_t powerOffTimeCode, int32_t delayOff,
                                       int32_t powerOnTimeCode, int32_t delayOn);
/* Wake-up alarm time: hour, minute, second. */
KMR4150_API int32_t GetAlarmTimer(int32_t* hour, int32_t* minute, int32_t* second);
/* Sets the wake-up alarm time: hour, minute, second. */
KMR4150_API int32_t SetAlarmTimer(int32_t hour, int32_t minute, int32_t second);
/* Wake-up alarm: 0 disabled, 1 enabled. */
KMR4150_API int32_t GetRTCStatus(int32_t* enabled);
/* Enables (1) or disables (0) the wake-up alarm. */
KMR4150_API int32_t SetRTCControl(int32_t enabled);
/* Sets the MCU's real-time clock to hour, minute, second. */
KMR4150_API int32_t SetRTCTimer(int32_t hour, int32_t minute, int32_t second);

/* ---- Accelerometer (register map of the ADXL345) ---- */

/* Reads count consecutive registers starting at address into data, one byte each. */
KMR4150_API int32_t GetGsensorData(uint8_t address, uint8_t* data, int32_t count);
/* Writes count consecutive registers starting at address from data, one byte each. */
KMR4150_API int32_t SetGsensorData(uint8_t address, const uint8_t* data, int32_t count);

/* ---- Mobile network and tracker ---- */

/* Access point name into text (size bytes). */
KMR4150_API int32_t Get3GAPN(char* text, int32_t size);
/* Sets the access point name: text of length characters. */
KMR4150_API int32_t Set3GAPN(const char* text, int32_t length);
/* DNS server (0 first, 1 second) as dotted decimal text into text (size bytes). */
KMR4150_API int32_t Get3GDNS(int32_t server, char* text, int32_t size);
/* Sets DNS server (0 first, 1 second) from dotted decimal text of length characters. */
KMR4150_API int32_t Set3GDNS(int32_t server, const char* text, int32_t length);
/* Tracker server address as dotted decimal text into text (size bytes). */
KMR4150_API int32_t Get3GServerIP(char* text, int32_t size);
/* Sets the tracker server address from dotted decimal text of length characters. */
KMR4150_API int32_t SetServerIP(const char* text, int32_t length);
/* Tracker server port. */
KMR4150_API int32_t Get3GServerPort(int32_t* port);
/* Sets the tracker server port. */
KMR4150_API int32_t SetServerPort(int32_t port);
/* Machine name into text (size bytes). */
KMR4150_API int32_t GetMachineName(char* text, int32_t size);
/* Sets the machine name: text of length characters. */
KMR4150_API int32_t SetMachineName(const char* text, int32_t length);
/* Phone number of slot 0-9 into a 20-byte buffer; the third argument is always 1. */
KMR4150_API int32_t GetPhoneNumber(int32_t slot, char* text, int32_t one);
/* Sets the phone number of slot 0-9 from a NUL-terminated 20-byte buffer; the third argument is
 * always 1. */
KMR4150_API int32_t SetPhoneNumber(int32_t slot, const char* text, int32_t one);
/* Tracker: 0 off, 1 on. */
KMR4150_API int32_t GetTrackerStatus(int32_t* on);
/* Switches the tracker: 0 off, 1 on. */
KMR4150_API int32_t SetTrackerControl(int32_t on);
/* Tracker mode: 0 event, 1 continuous and event. */
KMR4150_API int32_t GetTrackerMode(int32_t* mode);
/* Sets the tracker mode: 0 event, 1 continuous and event. */
KMR4150_API int32_t SetTrackerMode(int32_t mode);
/* Tracker activation time in seconds. */
KMR4150_API int32_t GetTrackerDelayTime(int32_t* seconds);
/* Sets the tracker activation time in seconds. */
KMR4150_API int32_t SetTrackerDelayTime(int32_t seconds);
/* Tracker send period in seconds. */
KMR4150_API int32_t GetTrackerResponseTime(int32_t* seconds);
/* Sets the tracker send period in seconds. */
KMR4150_API int32_t SetTrackerResponseTime(int32_t seconds);
/* Acceleration-force threshold code, 16 per g (64 is 4 g), at most 255. */
KMR4150_API int32_t GetTrackerThreshtap(int32_t* code);
/* Sets the acceleration-force threshold code. */
KMR4150_API int32_t SetTrackerThreshtap(int32_t code);
/* Tilt angle code, 256 times the sine of the angle (128 is 30 degrees). */
KMR4150_API int32_t GetTrackerAngle(int32_t* code);
/* Sets the tilt angle code. */
KMR4150_API int32_t SetTrackerAngle(int32_t code);
/* SMS function: 0 off, 1 on. */
KMR4150_API int32_t GetSMSStatus(int32_t* on);
/* Switches the SMS function: 0 off, 1 on. */
KMR4150_API int32_t SetSMSControl(int32_t on);
/* SMS coding type: 0 ASCII, 1 Unicode. */
KMR4150_API int32_t GetSMSCodingType(int32_t* codingType);
/* Sets the SMS coding type: 0 ASCII, 1 Unicode. */
KMR4150_API int32_t SetSMSCodingType(int32_t codingType);
/* SMS message as single-byte text into text (size bytes). */
KMR4150_API int32_t GetSMSContent_ASCII(char* text, int32_t size);
/* Sets the SMS message from single-byte text of length bytes. */
KMR4150_API int32_t SetSMSContent_ASCII(const char* text, int32_t length);
/* SMS message as NUL-terminated UTF-16 text into text (size 16-bit characters). */
KMR4150_API int32_t GetSMSContent_Unicode(char16_t* text, int32_t size);
/* Sets the SMS message from UTF-16 text of length 16-bit characters. */
KMR4150_API int32_t SetSMSContent_Unicode(const char16_t* text, int32_t length);
/* Modem IMEI into text (size bytes). */
KMR4150_API int32_t GetIMEI(char* text, int32_t size);

/* ---- Backup battery ---- */

/* Charge status: 0 N/A, 1 charge finished, 2 charging, 3 discharging, 4 charge stopped. */
KMR4150_API int32_t GetBackupBatteryStatus(int32_t* status);
/* Backup battery voltage in millivolts. */
KMR4150_API int32_t GetBackupBatteryVoltage(int32_t* millivolts);
/* Backup battery temperature in degrees Celsius. */
KMR4150_API int32_t GetBackupBatteryTemperature(int32_t* celsius);

/* ---- Power over Ethernet supply ---- */

/* PSE firmware version. */
KMR4150_API int32_t GetPSEFWVersion(int32_t* version);
/* PSE temperature in degrees Celsius. */
KMR4150_API int32_t GetPSETemperature(int32_t* celsius);
/* Total consumption of both ports in watts. */
KMR4150_API int32_t GetTotalConsumption(int32_t* watts);
/* Power budget of the PSE in watts. */
KMR4150_API int32_t GetPowerBudget(int32_t* watts);
/* Port 1: 0 power off, 1 power on. */
KMR4150_API int32_t GetPort1Status(int32_t* on);
/* Port 2: 0 power off, 1 power on. */
KMR4150_API int32_t GetPort2Status(int32_t* on);
/* Port 1 consumption in watts. */
KMR4150_API int32_t GetPort1PowerConsumption(int32_t* watts);
/* Port 2 consumption in watts. */
KMR4150_API int32_t GetPort2PowerConsumption(int32_t* watts);

#ifdef __cplusplus
}
#endif

#endif /* KMR4150_H */
