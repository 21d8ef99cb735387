// kmr4150-status --prometheus on the simulated board, read back through a reader of the format.
#include <chrono>

#include "ExpositionParser.h"
#include "StatusBoard.h"

namespace kmr4150::status::test {
namespace {

class PrometheusFormTest : public StatusBoard {
 protected:
  // The metrics of one run, which must exit with status.
  static Exposition Metrics(int status) {
    const Run run = Status({"--prometheus"});
    EXPECT_EQ(run.status, status) << run.err;
    auto parsed = ParseExposition(run.out);
    if (auto* problem = std::get_if<std::string>(&parsed)) {
      ADD_FAILURE() << *problem << "\n" << run.out;
      return {};
    }
    auto& metrics = std::get<Exposition>(parsed);
    for (const auto& [name, family] : metrics.families) {
      EXPECT_TRUE(name.starts_with("kmr4150_")) << name;
      EXPECT_TRUE(family.help && !family.help->empty()) << name << " has no HELP";
      EXPECT_EQ(family.type, "gauge") << name;
    }
    return std::move(metrics);
  }
};

struct Series {
  std::string name;
  Labels labels;
  double value;
};

// Seconds since the epoch.
double Now() {
  return static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count());
}

TEST_F(PrometheusFormTest, ReportsEveryValueInBaseUnits) {
  SetKnownValues();
  const double before = Now();
  const Exposition metrics = Metrics(kExitRead);
  const double after = Now();
  const std::optional<double> readTime = metrics.Value("kmr4150_last_read_timestamp_seconds");
  ASSERT_TRUE(readTime.has_value());
  EXPECT_GE(*readTime, before);
  EXPECT_LE(*readTime, after);
  const Series expected[] = {
      {"kmr4150_up", {}, 1},
      {"kmr4150_last_read_timestamp_seconds", {}, *readTime},
      {"kmr4150_read_failures", {}, 0},
      {"kmr4150_board_info",
       {{"bios", "R1.10"},
        {"mcu", "PX318M07"},
        {"hardware", "C"},
        {"imei", "356938035643809"},
        {"pse_firmware", "12"}},
       1},
      {"kmr4150_supply_volts", {}, 12.345},
      {"kmr4150_input_frequency_hertz", {}, 50},
      {"kmr4150_ignition_on", {}, 1},
      {"kmr4150_power_type", {{"type", "9-36v_default"}}, 0},
      {"kmr4150_power_type", {{"type", "reserved_9-36v"}}, 0},
      {"kmr4150_power_type", {{"type", "24v"}}, 1},
      {"kmr4150_power_type", {{"type", "12v"}}, 0},
      {"kmr4150_power_type", {{"type", "undefined"}}, 0},
      {"kmr4150_backup_battery_status", {{"status", "none"}}, 0},
      {"kmr4150_backup_battery_status", {{"status", "charged"}}, 0},
      {"kmr4150_backup_battery_status", {{"status", "charging"}}, 0},
      {"kmr4150_backup_battery_status", {{"status", "discharging"}}, 1},
      {"kmr4150_backup_battery_status", {{"status", "stopped"}}, 0},
      {"kmr4150_backup_battery_status", {{"status", "undefined"}}, 0},
      {"kmr4150_backup_battery_volts", {}, 3.7},
      {"kmr4150_backup_battery_celsius", {}, -5},
      {"kmr4150_poe_celsius", {}, 45},
      {"kmr4150_poe_consumption_watts", {}, 19},
      {"kmr4150_poe_budget_watts", {}, 60},
      {"kmr4150_poe_port_powered", {{"port", "1"}}, 1},
      {"kmr4150_poe_port_powered", {{"port", "2"}}, 0},
      {"kmr4150_poe_port_consumption_watts", {{"port", "1"}}, 13},
      {"kmr4150_poe_port_consumption_watts", {{"port", "2"}}, 6},
      {"kmr4150_gpi_high", {{"input", "1"}}, 1},
      {"kmr4150_gpi_high", {{"input", "2"}}, 0},
      {"kmr4150_gpi_high", {{"input", "3"}}, 1},
      {"kmr4150_gpi_high", {{"input", "4"}}, 0},
      {"kmr4150_gpo_high", {{"output", "1"}}, 0},
      {"kmr4150_gpo_high", {{"output", "2"}}, 1},
      {"kmr4150_gpo_high", {{"output", "3"}}, 0},
      {"kmr4150_gpo_high", {{"output", "4"}}, 1},
      {"kmr4150_radio_enabled", {{"radio", "wwan1"}}, 1},
      {"kmr4150_radio_enabled", {{"radio", "wwan2"}}, 1},
      {"kmr4150_radio_enabled", {{"radio", "wifi1"}}, 0},
      {"kmr4150_radio_enabled", {{"radio", "wifi2"}}, 1},
      {"kmr4150_radio_enabled", {{"radio", "bt1"}}, 1},
      {"kmr4150_radio_enabled", {{"radio", "bt2"}}, 0},
      {"kmr4150_radio_enabled", {{"radio", "gps"}}, 0},
      {"kmr4150_radio_wakeup_enabled", {{"radio", "wwan1"}}, 0},
      {"kmr4150_watchdog_enabled", {}, 1},
      {"kmr4150_watchdog_timeout_seconds", {}, 42},
      {"kmr4150_mcu_firmware_info", {{"version", "PX318M07"}, {"last_update_result", "none"}}, 1},
  };
  std::size_t series = 0;
  for (const Series& s : expected) {
    EXPECT_EQ(metrics.Value(s.name, s.labels), s.value) << s.name;
  }
  for (const auto& [name, family] : metrics.families) series += family.samples.size();
  EXPECT_EQ(series, std::size(expected)) << "series beyond those expected";
}

TEST_F(PrometheusFormTest, LeavesOutWhatFailedAndCountsTheCalls) {
  SetKnownValues();
  FailSomeReadings();
  const Exposition metrics = Metrics(kExitSomeFailed);
  EXPECT_EQ(metrics.Value("kmr4150_up"), 1);
  // The board answered: some readings failing leave the read's time.
  EXPECT_TRUE(metrics.Value("kmr4150_last_read_timestamp_seconds").has_value());
  EXPECT_EQ(metrics.Value("kmr4150_read_failures"), 4);
  // The IMEI's label is gone, the other versions stay.
  EXPECT_EQ(
      metrics.Value(
          "kmr4150_board_info",
          {{"bios", "R1.10"}, {"mcu", "PX318M07"}, {"hardware", "C"}, {"pse_firmware", "12"}}),
      1);
  for (const char* gone :
       {"kmr4150_input_frequency_hertz", "kmr4150_poe_celsius", "kmr4150_radio_wakeup_enabled"}) {
    EXPECT_FALSE(metrics.families.contains(gone)) << gone;
  }
  EXPECT_EQ(metrics.Value("kmr4150_radio_enabled", {{"radio", "wwan1"}}), std::nullopt);
  EXPECT_EQ(metrics.Value("kmr4150_radio_enabled", {{"radio", "wwan2"}}), std::nullopt);
  EXPECT_EQ(metrics.Value("kmr4150_radio_enabled", {{"radio", "wifi2"}}), 1);
  EXPECT_EQ(metrics.Value("kmr4150_supply_volts"), 12.345);
  EXPECT_EQ(metrics.Value("kmr4150_poe_budget_watts"), 60);
}

TEST_F(PrometheusFormTest, WithoutABoardOnlyUpIsZero) {
  sim::SetConnectFails(true);
  const Exposition metrics = Metrics(kExitNoConnection);
  EXPECT_EQ(metrics.names, std::vector<std::string>{"kmr4150_up"});
  EXPECT_EQ(metrics.Value("kmr4150_up"), 0);
}

TEST_F(PrometheusFormTest, CodesTheUtilityDoesNotKnow) {
  SetKnownValues();
  ASSERT_TRUE(sim::SetOutputs("GetBackupBatteryStatus", {7}));
  ASSERT_TRUE(sim::SetOutputs("GetPowerType", {-1}));
  ASSERT_TRUE(sim::SetOutputs("GetPort2Status", {2}));
  ASSERT_TRUE(sim::SetOutputs("GetBTStatus", {1, 5}));
  ASSERT_TRUE(sim::SetOutputs("GetHWVersion", {26}));
  const Exposition metrics = Metrics(kExitRead);
  // A state set marks the code as undefined and no state as the board's.
  EXPECT_EQ(metrics.Value("kmr4150_backup_battery_status", {{"status", "undefined"}}), 1);
  EXPECT_EQ(metrics.Value("kmr4150_backup_battery_status", {{"status", "discharging"}}), 0);
  EXPECT_EQ(metrics.Value("kmr4150_power_type", {{"type", "undefined"}}), 1);
  EXPECT_EQ(metrics.Value("kmr4150_power_type", {{"type", "9-36v_default"}}), 0);
  // A switch or a level keeps the board's code.
  EXPECT_EQ(metrics.Value("kmr4150_poe_port_powered", {{"port", "2"}}), 2);
  EXPECT_EQ(metrics.Value("kmr4150_radio_enabled", {{"radio", "bt2"}}), 5);
  EXPECT_EQ(metrics.Value("kmr4150_board_info", {{"bios", "R1.10"},
                                                 {"mcu", "PX318M07"},
                                                 {"hardware", "["},
                                                 {"imei", "356938035643809"},
                                                 {"pse_firmware", "12"}}),
            1);
}

TEST_F(PrometheusFormTest, LabelValuesAreEscapedAndUtf8) {
  SetKnownValues();
  ASSERT_TRUE(sim::SetText("Get_BIOS_Version", "R1 \"beta\" C:\\x\nnext"));
  ASSERT_TRUE(sim::SetText("GetIMEI",
                           "35\xFF"
                           "69"));
  const Exposition metrics = Metrics(kExitRead);
  EXPECT_EQ(metrics.Value("kmr4150_board_info", {{"bios", "R1 \"beta\" C:\\x\nnext"},
                                                 {"mcu", "PX318M07"},
                                                 {"hardware", "C"},
                                                 {"imei", "35\uFFFD69"},
                                                 {"pse_firmware", "12"}}),
            1);
}

}  // namespace
}  // namespace kmr4150::status::test
