// Mobile-network link, tracker, phone numbers, SMS and the modem's IMEI.
#include <cstring>

#include "ApiCalls.h"
#include "KMR4150.h"
#include "SettingRules.h"
#include "TextBuffers.h"
#include "Utf16.h"

using namespace kmr4150::board;
using namespace kmr4150::board::api;

namespace {

// The phone-number functions pass a 20-byte buffer and this constant instead of a size.
constexpr int32_t kOneNumber = 1;
constexpr int32_t kLastPhoneSlot = 9;

// A stored text that must not exceed capacity characters.
int32_t changeBoundedText(std::string_view setter, Args args, std::optional<std::string> text,
                          std::size_t capacity, std::string Settings::*field) {
  return changeText(setter, std::move(args), std::move(text),
                    [&](Settings& s, const std::string& value) {
                      if (value.size() > capacity) return false;
                      s.*field = value;
                      return true;
                    });
}

// field gives the stored address, or nullptr when the arguments name none.
int32_t changeAddress(std::string_view setter, Args args, const char* text, int32_t length,
                      const std::function<std::string*(Settings&)>& field) {
  return changeText(setter, std::move(args), takeText(text, length),
                    [&](Settings& s, const std::string& value) {
                      std::string* target = field(s);
                      if (target == nullptr || !isDottedAddress(value)) return false;
                      *target = value;
                      return true;
                    });
}

// The phone number in the caller's 20-byte buffer; nullopt without a terminator in it.
std::optional<std::string> phoneNumberIn(const char* buffer) {
  if (buffer == nullptr) return std::nullopt;
  const std::size_t length = strnlen(buffer, kPhoneNumberBuffer);
  if (length == kPhoneNumberBuffer) return std::nullopt;
  return std::string(buffer, length);
}

}  // namespace

int32_t Get3GAPN(char* text, int32_t size) {
  return readText(mcuCall("Get3GAPN", {size}), 0, text, size);
}

int32_t Set3GAPN(const char* text, int32_t length) {
  return changeBoundedText("Set3GAPN", {length}, takeText(text, length), kApnCapacity,
                           &Settings::apn);
}

int32_t Get3GDNS(int32_t server, char* text, int32_t size) {
  return readText(mcuCall("Get3GDNS", {server, size}), server, text, size);
}

int32_t Set3GDNS(int32_t server, const char* text, int32_t length) {
  return changeAddress(
      "Set3GDNS", {server, length}, text, length, [server](Settings& s) -> std::string* {
        return inRange(server, 0, 1) ? &s.dns.at(static_cast<std::size_t>(server)) : nullptr;
      });
}

int32_t Get3GServerIP(char* text, int32_t size) {
  return readText(mcuCall("Get3GServerIP", {size}), 0, text, size);
}

int32_t SetServerIP(const char* text, int32_t length) {
  return changeAddress("SetServerIP", {length}, text, length,
                       [](Settings& s) { return &s.serverIp; });
}

int32_t Get3GServerPort(int32_t* port) { return readOutputs("Get3GServerPort", {port}); }

int32_t SetServerPort(int32_t port) {
  return changeOne("SetServerPort", port, 0, kLastPort, &Settings::serverPort);
}

int32_t GetMachineName(char* text, int32_t size) {
  return readText(mcuCall("GetMachineName", {size}), 0, text, size);
}

int32_t SetMachineName(const char* text, int32_t length) {
  return changeBoundedText("SetMachineName", {length}, takeText(text, length), kMachineNameCapacity,
                           &Settings::machineName);
}

int32_t GetPhoneNumber(int32_t slot, char* text, int32_t one) {
  if (one != kOneNumber) {
    return Board::instance().call(mcuCall("GetPhoneNumber", {slot, one}),
                                  [](BoardModel&) { return false; });
  }
  return readText(mcuCall("GetPhoneNumber", {slot, one}), slot, text,
                  static_cast<int32_t>(kPhoneNumberBuffer));
}

int32_t SetPhoneNumber(int32_t slot, const char* text, int32_t one) {
  return changeText("SetPhoneNumber", {slot, one}, phoneNumberIn(text),
                    [&](Settings& s, const std::string& number) {
                      if (!inRange(slot, 0, kLastPhoneSlot) || one != kOneNumber) return false;
                      s.phoneNumbers.at(static_cast<std::size_t>(slot)) = number;
                      return true;
                    });
}

int32_t GetTrackerStatus(int32_t* on) { return readOutputs("GetTrackerStatus", {on}); }
int32_t SetTrackerControl(int32_t on) {
  return changeSwitch("SetTrackerControl", on, &Settings::tracker);
}

int32_t GetTrackerMode(int32_t* mode) { return readOutputs("GetTrackerMode", {mode}); }
int32_t SetTrackerMode(int32_t mode) {
  return changeSwitch("SetTrackerMode", mode, &Settings::trackerMode);
}

int32_t GetTrackerDelayTime(int32_t* seconds) {
  return readOutputs("GetTrackerDelayTime", {seconds});
}
int32_t SetTrackerDelayTime(int32_t seconds) {
  return changeOne("SetTrackerDelayTime", seconds, 1, kLongestTrackerPeriod,
                   &Settings::trackerDelay);
}

int32_t GetTrackerResponseTime(int32_t* seconds) {
  return readOutputs("GetTrackerResponseTime", {seconds});
}
int32_t SetTrackerResponseTime(int32_t seconds) {
  return changeOne("SetTrackerResponseTime", seconds, 1, kLongestTrackerPeriod,
                   &Settings::trackerResponse);
}

int32_t GetTrackerThreshtap(int32_t* code) { return readOutputs("GetTrackerThreshtap", {code}); }
int32_t SetTrackerThreshtap(int32_t code) {
  return changeOne("SetTrackerThreshtap", code, 0, kLargestTrackerCode,
                   &Settings::trackerThreshtap);
}

int32_t GetTrackerAngle(int32_t* code) { return readOutputs("GetTrackerAngle", {code}); }
int32_t SetTrackerAngle(int32_t code) {
  return changeOne("SetTrackerAngle", code, 0, kLargestTrackerCode, &Settings::trackerAngle);
}

int32_t GetSMSStatus(int32_t* on) { return readOutputs("GetSMSStatus", {on}); }
int32_t SetSMSControl(int32_t on) { return changeSwitch("SetSMSControl", on, &Settings::sms); }

int32_t GetSMSCodingType(int32_t* codingType) {
  return readOutputs("GetSMSCodingType", {codingType});
}
int32_t SetSMSCodingType(int32_t codingType) {
  return changeSwitch("SetSMSCodingType", codingType, &Settings::smsCoding);
}

int32_t GetSMSContent_ASCII(char* text, int32_t size) {
  return readText(mcuCall("GetSMSContent_ASCII", {size}), 0, text, size);
}

int32_t SetSMSContent_ASCII(const char* text, int32_t length) {
  return changeBoundedText("SetSMSContent_ASCII", {length}, takeText(text, length),
                           kSmsAsciiCapacity, &Settings::smsMessage);
}

int32_t GetSMSContent_Unicode(char16_t* text, int32_t size) {
  return Board::instance().call(mcuCall("GetSMSContent_Unicode", {size}), [&](BoardModel& model) {
    return copyToBuffer(utf8ToUtf16(model.settings().smsMessage), text, size);
  });
}

int32_t SetSMSContent_Unicode(const char16_t* text, int32_t length) {
  const auto message = takeText(text, length);
  const bool fits = message && message->size() <= kSmsUnicodeCapacity;
  std::optional<std::string> converted;
  if (message) converted = utf16ToUtf8(*message);
  return changeText("SetSMSContent_Unicode", {length}, converted,
                    [fits](Settings& s, const std::string& value) {
                      if (!fits) return false;
                      s.smsMessage = value;
                      return true;
                    });
}

int32_t GetIMEI(char* text, int32_t size) {
  return readText(mcuCall("GetIMEI", {size}), 0, text, size);
}
