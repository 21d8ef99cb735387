/*
 * Turns a stored board into JSON text and back. Encoding builds one object from the settings,
 * flash, facts, readings and failures, then rewrites strings JSON cannot hold as lists of bytes.
 * Decoding parses, takes out the readings and failures with their own decoders, checks the rest
 * against the shape of default-constructed structs, and converts it last. The first problem found
 * ends decoding with a reason that names the member, and no partly filled board is returned.
 */
#include "StateCodec.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

namespace kmr4150::board {

// The field names become the JSON keys, so renaming a field makes DecodeState refuse files that
// hold the old name. A field missing from this list is neither written nor read. The DEFAULT form
// lets a key be absent from the file: the field then keeps its default-constructed value.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(
    Settings, wwan1Power, wwan1Wakeup, wwan2Power, wifi1, wifi2, wifiExtra1, wifiExtra2, bt1, bt2,
    gps, watchdogEnabled, watchdogTimeout, gpo1, gpo2, gpo3, gpo4, wwan1Sim, wwan2Sim, programLed,
    wakeOnLan, external12V, external5V, voltageLevel, powerOffTime, powerOnTime, delayOff, delayOn,
    alarmHour, alarmMinute, alarmSecond, rtcAlarm, apn, dns, serverIp, serverPort, machineName,
    phoneNumbers, tracker, trackerMode, trackerDelay, trackerResponse, trackerThreshtap,
    trackerAngle, sms, smsCoding, smsMessage)

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Facts, mcuVersion, hwVersion, ignition, gpi1, gpi2,
                                                gpi3, gpi4, powerType, pseFwVersion, powerBudget,
                                                port1Status, port2Status, dllMajor, dllMinor,
                                                biosVersion, imei)

namespace {

using Json = nlohmann::json;
using Error = std::optional<std::string>;

constexpr const char* kSettings = "settings";
constexpr const char* kFlash = "flash";
constexpr const char* kFacts = "facts";
constexpr const char* kReadings = "readings";
constexpr const char* kFailures = "failures";
constexpr const char* kResult = "result";
constexpr const char* kLeft = "left";
// Longer than any device function's name.
constexpr std::size_t kLongestFunctionName = 64;
// How much of a parser's message or of an unknown member's name a reason quotes.
constexpr std::size_t kQuotedBytes = 200;

// Cut to kQuotedBytes, with control characters shown as '?', so that a reason is safe to print.
std::string Printable(std::string_view text) {
  std::string shown(text.substr(0, kQuotedBytes));
  for (char& c : shown) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there, count as
    // below 0x20 and turn into '?'.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  if (text.size() > kQuotedBytes) shown += "...";
  return shown;
}

bool IsJsonText(const Json& text) {
  // dump() throws type_error when a string is not valid UTF-8, so a trial run answers the
  // question.
  try {
    (void)text.dump();
    return true;
  } catch (const Json::type_error&) {
    return false;
  }
}

void TextsToBytes(Json& value) {
  if (value.is_string()) {
    if (IsJsonText(value)) return;
    // Copied out first, because the assignment below replaces the string inside value. The bytes
    // 0x41 0xff become the list [65, 255].
    const std::string text = value.get<std::string>();
    value = Json(std::vector<std::uint8_t>(text.begin(), text.end()));
  } else if (value.is_structured()) {
    for (Json& element : value) TextsToBytes(element);
  }
}

// A text written as its bytes, back into a text; nullopt when value is no such array.
std::optional<std::string> BytesToText(const Json& value) {
  if (!value.is_array()) return std::nullopt;
  std::string text;
  for (const Json& byte : value) {
    // The parser keeps non-negative integers as unsigned, so this refuses negative numbers and
    // fractions as well as anything above 255. An empty list gives an empty text.
    if (!byte.is_number_unsigned() || byte.get<std::uint64_t>() > 0xff) return std::nullopt;
    text.push_back(static_cast<char>(byte.get<std::uint64_t>()));
  }
  return text;
}

bool FitsInt32(const Json& number) {
  // The number must already be known to be an integer. Large unsigned values are compared as
  // unsigned, because reading 18446744073709551615 as int64 would give -1, which would pass the
  // range test.
  if (number.is_number_unsigned()) {
    return number.get<std::uint64_t>() <=
           static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  }
  const std::int64_t value = number.get<std::int64_t>();
  return value >= std::numeric_limits<std::int32_t>::min() &&
         value <= std::numeric_limits<std::int32_t>::max();
}

// Checks value against the shape the board writes, given by expected (the encoding of the
// defaults), and turns texts written as bytes back into texts. The error names the member.
Error Conform(Json& value, const Json& expected, const std::string& name) {
  // The type of expected picks the rule, and lists and objects recurse with a longer name, so an
  // error can read "settings.dns[1]: not a text".
  if (expected.is_number_integer()) {
    if (!value.is_number_integer()) return name + ": not an integer";
    if (!FitsInt32(value)) return name + ": beyond 32 bits";
    return std::nullopt;
  }
  if (expected.is_string()) {
    if (value.is_string()) return std::nullopt;
    std::optional<std::string> text = BytesToText(value);
    if (!text) return name + ": not a text";
    // Replaced in place, so the later conversion into the struct finds a string where the file had
    // bytes.
    value = std::move(*text);
    return std::nullopt;
  }
  if (expected.is_array()) {
    // The length must match exactly, since these lists fill arrays of fixed size.
    if (!value.is_array() || value.size() != expected.size()) {
      return name + ": not a list of " + std::to_string(expected.size());
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (Error error = Conform(value[i], expected[i], name + "[" + std::to_string(i) + "]")) {
        return error;
      }
    }
    return std::nullopt;
  }
  if (!value.is_object()) return (name.empty() ? "the file" : name) + ": not an object";
  // Walks the members present in the file, not those expected, so an unknown member is an error
  // while an absent one passes.
  for (auto& [key, member] : value.items()) {
    const std::string memberName = name.empty() ? key : name + "." + key;
    const auto known = expected.find(key);
    if (known == expected.end()) return "unknown member " + Printable(memberName);
    if (Error error = Conform(member, *known, memberName)) return error;
  }
  return std::nullopt;
}

Error Int32(const Json& value, const std::string& name) {
  if (!value.is_number_integer()) return name + ": not an integer";
  if (!FitsInt32(value)) return name + ": beyond 32 bits";
  return std::nullopt;
}

Json EncodeReadings(const PinnedReadings& readings) {
  Json encoded = Json::object();
  for (std::size_t i = 0; i < kLiveCount; ++i) {
    // A reading without a value is left out, so an absent key stands for none on the way back.
    if (readings[i]) encoded[std::string(kLiveNames[i])] = *readings[i];
  }
  return encoded;
}

Error DecodeReadings(const Json& encoded, PinnedReadings& readings) {
  if (!encoded.is_object()) return std::string(kReadings) + ": not an object";
  for (const auto& [key, value] : encoded.items()) {
    const std::string name = std::string(kReadings) + "." + Printable(key);
    const auto* known = std::ranges::find(kLiveNames, key);
    if (known == kLiveNames.end()) return "unknown member " + name;
    if (Error error = Int32(value, name)) return error;
    // The place of the name in kLiveNames is the index into readings, so the names must stay in
    // the order of the Live enumerators.
    readings[static_cast<std::size_t>(known - kLiveNames.begin())] = value.get<std::int32_t>();
  }
  return std::nullopt;
}

Json EncodeFailures(const CallFailures& failures) {
  Json encoded = Json::object();
  for (const auto& [function, failure] : failures) {
    Json& entry = encoded[function] = {{kResult, failure.result}};
    // The count is written only when there is one; a failure without a limit has no such member.
    if (failure.left) entry[kLeft] = *failure.left;
  }
  return encoded;
}

// Accepts 1 to 64 ASCII letters, digits and underscores. The ranges are spelled out, so the locale
// has no influence.
bool IsFunctionName(std::string_view name) {
  return !name.empty() && name.size() <= kLongestFunctionName &&
         std::ranges::all_of(name, [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '_';
         });
}

Error DecodeFailures(const Json& encoded, CallFailures& failures) {
  if (!encoded.is_object()) return std::string(kFailures) + ": not an object";
  for (const auto& [function, value] : encoded.items()) {
    const std::string name = std::string(kFailures) + "." + Printable(function);
    if (!IsFunctionName(function)) return name + ": not a function's name";
    if (!value.is_object()) return name + ": not an object";
    // Starts from the struct's defaults, which remain for a member the file leaves out.
    CallFailure failure;
    for (const auto& [key, member] : value.items()) {
      const std::string memberName = name + "." + Printable(key);
      if (key != kResult && key != kLeft) return "unknown member " + memberName;
      if (Error error = Int32(member, memberName)) return error;
      if (key == kResult) {
        failure.result = member.get<std::int32_t>();
      } else if (member.get<std::int32_t>() < 1) {
        return memberName + ": below 1";
      } else {
        failure.left = member.get<std::int32_t>();
      }
    }
    failures[function] = failure;
  }
  return std::nullopt;
}

}  // namespace

std::string EncodeState(const StoredBoard& stored) {
  Json encoded{{kSettings, stored.state.settings},
               {kFlash, stored.flash},
               {kFacts, stored.state.facts},
               {kReadings, EncodeReadings(stored.readings)},
               {kFailures, EncodeFailures(stored.failures)}};
  // Has to run before dump(), which would otherwise throw on the first text that is not valid
  // UTF-8.
  TextsToBytes(encoded);
  return encoded.dump(2) + '\n';
}

DecodedState DecodeState(std::string_view content) {
  Json decoded;
  try {
    decoded = Json::parse(content);
  } catch (const Json::exception& error) {
    // Without the library's "[json.exception.parse_error.101] " before the reason.
    std::string_view reason = error.what();
    if (const auto label = reason.find("] "); label != std::string_view::npos) {
      reason.remove_prefix(label + 2);
    }
    return {std::nullopt, "not JSON: " + Printable(reason)};
  }
  if (!decoded.is_object()) return {std::nullopt, "the file: not an object"};
  StoredBoard stored;
  // The members named by the board's own tables, checked apart from those named by a struct.
  const std::pair<const char*, std::function<Error(const Json&)>> tables[] = {
      {kReadings, [&](const Json& j) { return DecodeReadings(j, stored.readings); }},
      {kFailures, [&](const Json& j) { return DecodeFailures(j, stored.failures); }},
  };
  for (const auto& [member, decode] : tables) {
    // Both tables may be absent. One that is present is erased once decoded, because Conform would
    // report it as an unknown member.
    if (const auto found = decoded.find(member); found != decoded.end()) {
      if (Error error = decode(*found)) return {std::nullopt, *error};
      decoded.erase(found);
    }
  }
  const Json defaults = Json(Settings{});
  // Runs before any get<>(), which would narrow a number beyond 32 bits without complaint and
  // throw on a text stored as bytes.
  if (Error error = Conform(
          decoded, Json{{kSettings, defaults}, {kFlash, defaults}, {kFacts, Json(Facts{})}}, "")) {
    return {std::nullopt, *error};
  }
  // Conform lets absent members pass, so the two parts a file must have are checked here. The
  // facts may be missing and then keep their defaults.
  for (const char* part : {kSettings, kFlash}) {
    if (!decoded.contains(part)) return {std::nullopt, std::string("no member ") + part};
  }
  stored.state.settings = decoded.at(kSettings).get<Settings>();
  stored.flash = decoded.at(kFlash).get<Settings>();
  if (decoded.contains(kFacts)) stored.state.facts = decoded.at(kFacts).get<Facts>();
  return {std::move(stored), {}};
}

}  // namespace kmr4150::board
