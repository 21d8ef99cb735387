// kmr4150-status --json (the default) on the simulated board.
#include <nlohmann/json.hpp>

#include "StatusBoard.h"

namespace kmr4150::status::test {
namespace {

using Json = nlohmann::json;

class JsonFormTest : public StatusBoard {
 protected:
  static Json Document(const std::vector<std::string>& args, int status) {
    const Run run = Status(args);
    EXPECT_EQ(run.status, status) << run.err;
    return Json::parse(run.out);
  }
};

Json State(std::int32_t code, const char* text) { return {{"code", code}, {"text", text}}; }

TEST_F(JsonFormTest, ReportsEveryValueWithThePagesTexts) {
  SetKnownValues();
  const Json document = Document({}, kExitRead);
  EXPECT_EQ(Document({"--json"}, kExitRead), document);
  const std::pair<const char*, Json> expected[] = {
      {"/up", true},
      {"/read_failures", 0},
      {"/failed_calls", Json::array()},
      {"/board",
       {{"bios", "R1.10"}, {"mcu", "PX318M07"}, {"hardware", "C"}, {"imei", "356938035643809"}}},
      {"/power",
       {{"supply_volts", 12.345},
        {"input_frequency_hertz", 50},
        {"ignition", State(1, "ON")},
        {"power_type", State(2, "24V")}}},
      {"/backup_battery",
       {{"status", State(3, "Discharge Now.")}, {"volts", 3.7}, {"celsius", -5}}},
      {"/poe",
       {{"pse_firmware", "12"},
        {"celsius", 45},
        {"consumption_watts", 19},
        {"budget_watts", 60},
        {"port1", State(1, "POE power on")},
        {"port2", State(0, "POE power off")},
        {"port1_consumption_watts", 13},
        {"port2_consumption_watts", 6}}},
      {"/inputs",
       {{"gpi1", State(1, "High")},
        {"gpi2", State(0, "Low")},
        {"gpi3", State(1, "High")},
        {"gpi4", State(0, "Low")}}},
      {"/outputs",
       {{"gpo1", State(0, "Low")},
        {"gpo2", State(1, "High")},
        {"gpo3", State(0, "Low")},
        {"gpo4", State(1, "High")}}},
      {"/radios",
       {{"wwan1", State(1, "Enable")},
        {"wwan1_wakeup", State(0, "Disable")},
        {"wwan2", State(1, "Enable")},
        {"wifi1", State(0, "Disable")},
        {"wifi2", State(1, "Enable")},
        {"bt1", State(1, "Enable")},
        {"bt2", State(0, "Disable")},
        {"gps", State(0, "Disable")}}},
      {"/watchdog", {{"enabled", State(1, "Enable")}, {"timeout_seconds", 42}}},
      {"/mcu_update",
       {{"firmware_version", "PX318M07"},
        {"last_update_result", "none"},
        {"last_update_time", nullptr}}},
  };
  Json rebuilt = Json::object();
  for (const auto& [pointer, value] : expected) {
    EXPECT_EQ(document.at(Json::json_pointer(pointer)), value) << pointer;
    rebuilt[Json::json_pointer(pointer)] = value;
  }
  EXPECT_EQ(document, rebuilt) << "keys beyond those expected";
}

TEST_F(JsonFormTest, FailedReadingsAreNullAndNamed) {
  SetKnownValues();
  FailSomeReadings();
  const Json document = Document({"--json"}, kExitSomeFailed);
  EXPECT_EQ(document["up"], true);
  EXPECT_EQ(document["read_failures"], 4);
  EXPECT_EQ(document["failed_calls"],
            Json({"GetIMEI", "GetInputFrequency", "GetPSETemperature", "GetWWANStatus"}));
  for (const char* pointer : {"/board/imei", "/power/input_frequency_hertz", "/poe/celsius",
                              "/radios/wwan1", "/radios/wwan1_wakeup", "/radios/wwan2"}) {
    EXPECT_TRUE(document.at(Json::json_pointer(pointer)).is_null()) << pointer;
  }
  EXPECT_EQ(document["radios"]["wifi2"], State(1, "Enable"));
  EXPECT_EQ(document["power"]["supply_volts"], 12.345);
}

TEST_F(JsonFormTest, TheWatchdogsOneGetterFailingIsOneFailure) {
  SetKnownValues();
  sim::FailFunction("GetWatchdogConfig");
  const Run run = Status({"--json"});
  EXPECT_EQ(run.status, kExitSomeFailed);
  EXPECT_EQ(run.err, "kmr4150-status: GetWatchdogConfig failed; its values are left out\n");
  const Json document = Json::parse(run.out);
  EXPECT_EQ(document["read_failures"], 1);
  EXPECT_EQ(document["failed_calls"], Json({"GetWatchdogConfig"}));
  EXPECT_TRUE(document.at(Json::json_pointer("/watchdog/enabled")).is_null());
  EXPECT_TRUE(document.at(Json::json_pointer("/watchdog/timeout_seconds")).is_null());
}

TEST_F(JsonFormTest, WithoutABoardSaysWhy) {
  sim::SetConnectFails(true);
  EXPECT_EQ(Document({"--json"}, kExitNoConnection),
            Json({{"up", false}, {"error", "cannot connect to the board (Connect returned 0)"}}));
}

TEST_F(JsonFormTest, CodesTheUtilityDoesNotKnowKeepTheirCode) {
  SetKnownValues();
  ASSERT_TRUE(sim::SetOutputs("GetBackupBatteryStatus", {7}));
  ASSERT_TRUE(sim::SetOutputs("GetPort2Status", {2}));
  ASSERT_TRUE(sim::SetOutputs("GetIgnitionStatus", {-3}));
  const Json document = Document({"--json"}, kExitRead);
  EXPECT_EQ(document["backup_battery"]["status"], State(7, "Undefined"));
  EXPECT_EQ(document["poe"]["port2"], State(2, "undefined"));
  EXPECT_EQ(document["power"]["ignition"], State(-3, "Undefined"));
}

}  // namespace
}  // namespace kmr4150::status::test
