// The serial in the updater's --info report and the image of that MCU's record in its
// --history report: the MCU's own record, never another MCU's, and a damaged record that may be
// its own is an error rather than "no record".

#include <gtest/gtest.h>

#include <string>

#include "mender/McuRecordReport.h"

namespace kmr4150::mender {
namespace {

using Json = nlohmann::json;

Json InfoWithSerial(const Json& serial) {
  return {{"command", "info"},
          {"mcu",
           {{"answered", true},
            {"device_information", Json::array({"KMR", "1.4.2", "7", serial, "x"})}}}};
}

TEST(McuRecordReportTest, SerialOfTheInfoReport) {
  struct Case {
    const char* what;
    Json report;
    bool answered;
    std::string serial;
  } cases[] = {
      {"a serial", InfoWithSerial("SIM-A 1"), true, "SIM-A 1"},
      {"unset bytes and spaces", InfoWithSerial("\\xFF\\xFF  \\x00"), true, ""},
      {"an empty field", InfoWithSerial(""), true, ""},
      {"an escaped byte among others", InfoWithSerial("\\xFFA"), true, "\\xFFA"},
      {"no answer to the mode query", {{"mcu", {{"answered", false}, {"code", 3}}}}, false, ""},
      {"no device information",
       {{"mcu", {{"answered", true}, {"device_information", nullptr}}}},
       false,
       ""},
      {"not asked", {{"mcu", nullptr}}, false, ""},
      {"no report", Json(), false, ""},
  };
  for (const Case& c : cases) {
    const ReportedSerial got = SerialOf(c.report);
    EXPECT_EQ(got.answered, c.answered) << c.what;
    EXPECT_EQ(got.serial, c.serial) << c.what;
  }
}

Json Record(const Json& serial, const Json& sha256) {
  return {{"format", "kmr4150-mcu-firmware-record 2"},
          {"mcu_serial", serial},
          {"security_version", 0},
          {"last_verified_update",
           sha256.is_null() ? Json(nullptr) : Json{{"image", {{"sha256", sha256}}}}},
          {"flash_changed_since", nullptr}};
}

Json Listed(const std::string& name, const Json& record) {
  return {{"path", "/var/lib/kmr4150/" + name}, {"record", record}, {"damaged", nullptr}};
}

Json Damaged(const std::string& name) {
  return {{"path", "/var/lib/kmr4150/" + name}, {"record", nullptr}, {"damaged", "is no JSON"}};
}

Json History(const Json& records) {
  return {{"command", "history"}, {"state_directory", "/var/lib/kmr4150"}, {"records", records}};
}

TEST(McuRecordReportTest, TheImageOfThisMcusRecord) {
  const std::string a(64, 'a');
  const std::string b(64, 'b');
  const std::string other(64, 'c');
  struct Case {
    const char* what;
    Json report;
    std::string serial;
    std::optional<std::string> sha256;
  } cases[] = {
      {"its own record among others",
       History(Json::array({Listed("mcu-firmware-record.ONE.json", Record("ONE", a)),
                            Listed("mcu-firmware-record.TWO.json", Record("TWO", b))})),
       "TWO", b},
      {"the serial written as %XX in the name",
       History(Json::array({Listed("mcu-firmware-record.SIM%20A.json", Record("SIM A", a))})),
       "SIM A", a},
      {"only another MCU's record",
       History(Json::array({Listed("mcu-firmware-record.ONE.json", Record("ONE", a))})), "TWO", ""},
      {"no records", History(Json::array()), "ONE", ""},
      {"a record without a verified update",
       History(Json::array({Listed("mcu-firmware-record.ONE.json", Record("ONE", nullptr))})),
       "ONE", ""},
      {"the single record of older updaters naming it",
       History(Json::array({Listed("mcu-firmware-record.json", Record("ONE", other))})), "ONE",
       other},
      {"its own record before the single one",
       History(Json::array({Listed("mcu-firmware-record.ONE.json", Record("ONE", a)),
                            Listed("mcu-firmware-record.json", Record("ONE", other))})),
       "ONE", a},
      {"the single record naming another MCU",
       History(Json::array({Listed("mcu-firmware-record.json", Record("TWO", other))})), "ONE", ""},
      {"the single record naming no MCU",
       History(Json::array({Listed("mcu-firmware-record.json", Record(nullptr, other))})), "ONE",
       ""},
      {"an MCU without a serial has no record",
       History(Json::array({Listed("mcu-firmware-record.json", Record("", other))})), "", ""},
      {"another MCU's damaged record",
       History(Json::array({Damaged("mcu-firmware-record.TWO.json"),
                            Listed("mcu-firmware-record.ONE.json", Record("ONE", a))})),
       "ONE", a},
      {"a damaged single record behind its own",
       History(Json::array({Listed("mcu-firmware-record.ONE.json", Record("ONE", a)),
                            Damaged("mcu-firmware-record.json")})),
       "ONE", a},
      {"its own record damaged", History(Json::array({Damaged("mcu-firmware-record.ONE.json")})),
       "ONE", std::nullopt},
      {"the single record damaged", History(Json::array({Damaged("mcu-firmware-record.json")})),
       "ONE", std::nullopt},
      {"its record without the image's SHA-256",
       History(Json::array(
           {Listed("mcu-firmware-record.ONE.json",
                   Json{{"mcu_serial", "ONE"}, {"last_verified_update", {{"image", 1}}}})})),
       "ONE", std::nullopt},
      {"the single record of the report before per-MCU records",
       Json{{"state_directory", "/var/lib/kmr4150"}, {"record", Record("ONE", a)}}, "ONE",
       std::nullopt},
      {"no report", Json(), "ONE", std::nullopt},
  };
  for (const Case& c : cases) {
    const RecordedImage got = LastVerifiedImageOf(c.report, c.serial);
    EXPECT_EQ(got.sha256, c.sha256) << c.what;
    EXPECT_EQ(got.error.empty(), got.sha256.has_value()) << c.what << ": " << got.error;
  }
}

}  // namespace
}  // namespace kmr4150::mender
