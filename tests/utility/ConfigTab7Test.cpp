#include "UtilityFixture.h"
#include "pages/DialogConfigTab7.h"
#include "resources/ConfigTab7Template.h"

namespace kmr4150::test {
namespace {

using namespace config_tab7;

constexpr int kPoe = 6;

using ConfigTab7Test = UtilityFixture;

const std::vector<std::string> kStagedReadCalls{
    "GetPSEFWVersion", "GetPSETemperature", "GetTotalConsumption",      "GetPowerBudget",
    "GetPort1Status",  "GetPort2Status",    "GetPort1PowerConsumption", "GetPort2PowerConsumption"};

TEST_F(ConfigTab7Test, StagedReadOfEightStepsThenEverythingButTheFirmwareInTurnModulo7) {
  StartAndLetConfig1Finish();
  SelectTab(kPoe);
  sim::ClearJournal();
  timers.Advance(0);
  for (std::size_t step = 1; step < kStagedReadCalls.size(); ++step) {
    timers.Advance(99);
    ASSERT_EQ(Calls().size(), step) << "a step came early";
    timers.Advance(1);
  }
  EXPECT_EQ(Calls(), kStagedReadCalls);

  const std::uint32_t base = CDialogConfigTab7::LiveTickCounter();
  sim::ClearJournal();
  timers.Advance(99);
  EXPECT_TRUE(Calls().empty());
  timers.Advance(1);  // the first live tick, 100 ms after the last step
  timers.Advance(200 * 8);
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 9u);
  for (std::size_t i = 0; i < calls.size(); ++i)
    EXPECT_EQ(calls[i], kStagedReadCalls[1 + (base + i) % 7]) << "live tick " << i;

  // Hidden, the rotation pauses; shown again, it goes on with the next query.
  SelectTab(7);  // "Event": a page that reads nothing itself
  sim::ClearJournal();
  timers.Advance(1000);
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(CDialogConfigTab7::LiveTickCounter(), base + 9);
  SelectTab(kPoe);
  timers.Advance(200);
  EXPECT_EQ(Calls(), std::vector<std::string>{kStagedReadCalls[1 + (base + 9) % 7]});
  EXPECT_EQ(CountCalls("GetPSEFWVersion"), 0) << "the firmware version is read once";
}

TEST_F(ConfigTab7Test, ValuesAreShownAsTheDeviceReportsThem) {
  // The firmware version is read once, by the staged read: it is checked after the others.
  const std::vector<Reading> readings = {
      {"GetPSETemperature", 45, kPseTemperature, "45\u00b0C"},
      {"GetPSETemperature", -3, kPseTemperature, "-3\u00b0C"},
      {"GetTotalConsumption", 25500, kTotalConsumption, "25500"},
      {"GetPowerBudget", 60, kPowerBudget, "60"},
      {"GetPort1Status", 0, kPort1Status, "POE power off"},
      {"GetPort1Status", 1, kPort1Status, "POE power on"},
      {"GetPort1Status", 2, kPort1Status, "undefined"},
      {"GetPort2Status", 1, kPort2Status, "POE power on"},
      {"GetPort2Status", -1, kPort2Status, "undefined"},
      {"GetPort1PowerConsumption", 12, kPort1PowerConsumption, "12"},
      {"GetPort2PowerConsumption", -7, kPort2PowerConsumption, "-7"},
  };
  StartAndLetConfig1Finish();
  SelectTab(kPoe);
  ASSERT_TRUE(sim::SetOutputs("GetPSEFWVersion", {17}));
  ExpectReadingsShown(readings, kPoe, [this] {
    sim::ClearJournal();
    timers.Advance(1600);  // a staged read or a whole rotation reads every field
  });
  EXPECT_EQ(Text(kPseFirmwareVersion, kPoe), "17");
}

TEST_F(ConfigTab7Test, FailedQueriesShowQuestionMarksAndTheRotationGoesOn) {
  for (const auto& getter : kStagedReadCalls) sim::FailFunction(getter);
  StartAndLetConfig1Finish();
  SelectTab(kPoe);
  timers.Advance(700);
  for (FieldId id : {kPseFirmwareVersion, kPseTemperature, kTotalConsumption, kPowerBudget,
                     kPort1Status, kPort2Status, kPort1PowerConsumption, kPort2PowerConsumption})
    EXPECT_EQ(Text(id, kPoe), "?");
  sim::ClearJournal();
  timers.Advance(1400);
  EXPECT_EQ(Calls().size(), 7u);
}

}  // namespace
}  // namespace kmr4150::test
