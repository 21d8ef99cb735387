// Mobile-network link, tracker, phone numbers, SMS and the modem's IMEI.
#include <cstring>

#include "ApiCalls.h"
#include "KMR4150.h"
#include "SettingRules.h"
#include "SmsTextUtf16.h"
#include "TextBuffers.h"

using namespace kmr4150::board;
using namespace kmr4150::board::api;

namespace {

// The phone-number functions pass a 20-byte buffer and this constant instead of a size.
constexpr int32_t kOneNumber = 1;
// An index and not a count: slots 0 to 9 are accepted, 10 is refused.
constexpr int32_t kLastPhoneSlot = 9;

// A stored text that must not exceed capacity characters.
int32_t ChangeBoundedText(std::string_view setter, Args args, std::optional<std::string> text,
                          std::size_t capacity, std::string Settings::*field) {
  return ChangeText(setter, std::move(args), std::move(text),
                    [&](Settings& s, const std::string& value) {
                      // size() counts bytes without a terminator, so a text of exactly capacity
                      // bytes is accepted and a longer one is refused, not cut.
                      if (value.size() > capacity) return false;
                      s.*field = value;
                      return true;
                    });
}

// field gives the stored address, or nullptr when the arguments name none.
int32_t ChangeAddress(std::string_view setter, Args args, const char* text, int32_t length,
                      const std::function<std::string*(Settings&)>& field) {
  // TakeText copies the caller's text before Handle is entered; a null pointer with a length, or a
  // negative length, arrives as nullopt, which ChangeText refuses.
  return ChangeText(setter, std::move(args), TakeText(text, length),
                    [&](Settings& s, const std::string& value) {
                      std::string* target = field(s);
                      // The null test must come first, as target is written below. A malformed
                      // address leaves the stored one in place.
                      if (target == nullptr || !IsDottedAddress(value)) return false;
                      *target = value;
                      return true;
                    });
}

// The phone number in the caller's 20-byte buffer; nullopt without a terminator in it.
std::optional<std::string> PhoneNumberIn(const char* buffer) {
  if (buffer == nullptr) return std::nullopt;
  // strnlen stops at the end of the buffer, so an unterminated one gives the full 20 instead of
  // being read beyond. The longest number is therefore 19 characters.
  const std::size_t length = strnlen(buffer, kPhoneNumberBuffer);
  if (length == kPhoneNumberBuffer) return std::nullopt;
  return std::string(buffer, length);
}

}  // namespace

int32_t Get3GAPN(char* text, int32_t size) {
  return ReadText(McuReading("Get3GAPN", {size}), 0, text, size);
}

int32_t Set3GAPN(const char* text, int32_t length) {
  return ChangeBoundedText("Set3GAPN", {length}, TakeText(text, length), kApnCapacity,
                           &Settings::apn);
}

int32_t Get3GDNS(int32_t server, char* text, int32_t size) {
  return ReadText(McuReading("Get3GDNS", {server, size}), server, text, size);
}

int32_t Set3GDNS(int32_t server, const char* text, int32_t length) {
  return ChangeAddress(
      "Set3GDNS", {server, length}, text, length, [server](Settings& s) -> std::string* {
        // The range test guards the cast and at(): servers 0 and 1 give an entry, while 2 or -1
        // gives nullptr, which ChangeAddress turns into a refusal.
        return InRange(server, 0, 1) ? &s.dns.at(static_cast<std::size_t>(server)) : nullptr;
      });
}

int32_t Get3GServerIP(char* text, int32_t size) {
  return ReadText(McuReading("Get3GServerIP", {size}), 0, text, size);
}

// There is a single address and so no index to check; only the text can cause a refusal here.
int32_t SetServerIP(const char* text, int32_t length) {
  return ChangeAddress("SetServerIP", {length}, text, length,
                       [](Settings& s) { return &s.serverIp; });
}

int32_t Get3GServerPort(int32_t* port) { return ReadOutputs("Get3GServerPort", {port}); }

int32_t SetServerPort(int32_t port) {
  return ChangeOne("SetServerPort", port, 0, kLastPort, &Settings::serverPort);
}

int32_t GetMachineName(char* text, int32_t size) {
  return ReadText(McuReading("GetMachineName", {size}), 0, text, size);
}

int32_t SetMachineName(const char* text, int32_t length) {
  return ChangeBoundedText("SetMachineName", {length}, TakeText(text, length), kMachineNameCapacity,
                           &Settings::machineName);
}

int32_t GetPhoneNumber(int32_t slot, char* text, int32_t one) {
  if (one != kOneNumber) {
    return Board::Instance().Handle(McuReading("GetPhoneNumber", {slot, one}),
                                    [](BoardModel&) { return false; });
  }
  return ReadText(McuReading("GetPhoneNumber", {slot, one}), slot, text,
                  static_cast<int32_t>(kPhoneNumberBuffer));
}

int32_t SetPhoneNumber(int32_t slot, const char* text, int32_t one) {
  // A buffer that starts with the terminator holds an empty number, which is stored like another
  // and so clears the slot.
  return ChangeText("SetPhoneNumber", {slot, one}, PhoneNumberIn(text),
                    [&](Settings& s, const std::string& number) {
                      // Both tests come before the store, so slot is known to be 0 to 9 when it is
                      // cast for at().
                      if (!InRange(slot, 0, kLastPhoneSlot) || one != kOneNumber) return false;
                      s.phoneNumbers.at(static_cast<std::size_t>(slot)) = number;
                      return true;
                    });
}

int32_t GetTrackerStatus(int32_t* on) { return ReadOutputs("GetTrackerStatus", {on}); }
int32_t SetTrackerControl(int32_t on) {
  return ChangeSwitch("SetTrackerControl", on, &Settings::tracker);
}

int32_t GetTrackerMode(int32_t* mode) { return ReadOutputs("GetTrackerMode", {mode}); }
int32_t SetTrackerMode(int32_t mode) {
  return ChangeSwitch("SetTrackerMode", mode, &Settings::trackerMode);
}

int32_t GetTrackerDelayTime(int32_t* seconds) {
  return ReadOutputs("GetTrackerDelayTime", {seconds});
}
// The shortest delay is 1, so 0 is refused here, unlike in the threshtap and angle setters, whose
// codes start at 0.
int32_t SetTrackerDelayTime(int32_t seconds) {
  return ChangeOne("SetTrackerDelayTime", seconds, 1, kLongestTrackerPeriod,
                   &Settings::trackerDelay);
}

int32_t GetTrackerResponseTime(int32_t* seconds) {
  return ReadOutputs("GetTrackerResponseTime", {seconds});
}
int32_t SetTrackerResponseTime(int32_t seconds) {
  return ChangeOne("SetTrackerResponseTime", seconds, 1, kLongestTrackerPeriod,
                   &Settings::trackerResponse);
}

int32_t GetTrackerThreshtap(int32_t* code) { return ReadOutputs("GetTrackerThreshtap", {code}); }
int32_t SetTrackerThreshtap(int32_t code) {
  return ChangeOne("SetTrackerThreshtap", code, 0, kLargestTrackerCode,
                   &Settings::trackerThreshtap);
}

int32_t GetTrackerAngle(int32_t* code) { return ReadOutputs("GetTrackerAngle", {code}); }
int32_t SetTrackerAngle(int32_t code) {
  return ChangeOne("SetTrackerAngle", code, 0, kLargestTrackerCode, &Settings::trackerAngle);
}

int32_t GetSMSStatus(int32_t* on) { return ReadOutputs("GetSMSStatus", {on}); }
int32_t SetSMSControl(int32_t on) { return ChangeSwitch("SetSMSControl", on, &Settings::sms); }

int32_t GetSMSCodingType(int32_t* codingType) {
  return ReadOutputs("GetSMSCodingType", {codingType});
}
// Stores the coding choice only; the message in smsMessage is not converted or changed.
int32_t SetSMSCodingType(int32_t codingType) {
  return ChangeSwitch("SetSMSCodingType", codingType, &Settings::smsCoding);
}

int32_t GetSMSContent_ASCII(char* text, int32_t size) {
  return ReadText(McuReading("GetSMSContent_ASCII", {size}), 0, text, size);
}

int32_t SetSMSContent_ASCII(const char* text, int32_t length) {
  return ChangeBoundedText("SetSMSContent_ASCII", {length}, TakeText(text, length),
                           kSmsAsciiCapacity, &Settings::smsMessage);
}

int32_t GetSMSContent_Unicode(char16_t* text, int32_t size) {
  return Board::Instance().Handle(
      McuReading("GetSMSContent_Unicode", {size}), [&](BoardModel& model) {
        return CopyToBuffer(Utf8ToUtf16(model.Settings().smsMessage), text, size);
      });
}

int32_t SetSMSContent_Unicode(const char16_t* text, int32_t length) {
  const auto message = TakeText(text, length);
  // Measured in UTF-16 units before the conversion, because the UTF-8 length differs: an é is one
  // unit but two bytes.
  const bool fits = message && message->size() <= kSmsUnicodeCapacity;
  std::optional<std::string> converted;
  // When no text could be taken, converted stays empty and ChangeText refuses the call.
  if (message) converted = Utf16ToUtf8(*message);
  return ChangeText("SetSMSContent_Unicode", {length}, converted,
                    [fits](Settings& s, const std::string& value) {
                      // A message that is too long is refused here and not earlier, so that the
                      // refusal still passes through Handle.
                      if (!fits) return false;
                      s.smsMessage = value;
                      return true;
                    });
}

int32_t GetIMEI(char* text, int32_t size) {
  return ReadText(McuReading("GetIMEI", {size}), 0, text, size);
}
