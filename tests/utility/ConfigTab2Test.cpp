#include "UtilityFixture.h"
#include "pages/DialogConfigTab2.h"
#include "resources/ConfigTab2Template.h"

namespace kmr4150::test {
namespace {

using namespace config_tab2;

constexpr int kTab = 1;

class ConfigTab2Test : public UtilityFixture {
 protected:
  CDialogConfigTab2& Page() const { return PageAt<CDialogConfigTab2>(kTab); }
};

TEST_F(ConfigTab2Test, ChoiceListsKeepTheirOrderAndInitialChoice) {
  const struct {
    ComboId id;
    QStringList items;
    int initial;
  } lists[] = {
      {kSim1Choice, {"SIM Card 1", "SIM Card 2"}, 0},
      {kSim2Choice, {"SIM Card 3", "SIM Card 4"}, 0},
      {kGpo1Choice, {"Low", "High"}, 1},
      {kGpo2Choice, {"Low", "High"}, 1},
      {kGpo3Choice, {"Low", "High"}, 1},
      {kGpo4Choice, {"Low", "High"}, 1},
      {kProgramLedChoice, {"LED OFF", "LED ON"}, 0},
      {kWakeOnLanChoice, {"Disable", "Enable"}, 0},
      {kExternal12VChoice, {"Disable", "Enable"}, 0},
      {kExternal5VChoice, {"Disable", "Enable"}, 0},
  };
  Start();
  for (const auto& list : lists) {
    QComboBox& combo = Combo(list.id, kTab);
    EXPECT_EQ(Items(combo), list.items) << list.id.value;
    EXPECT_EQ(combo.currentIndex(), list.initial) << list.id.value;
  }
  // Nothing is in the fields until the page is opened.
  for (FieldId id : {kSim1Status, kGpo1Status, kGpi1Status, kProgramLedStatus, kExternal5VStatus})
    EXPECT_EQ(Text(id, kTab), "") << id.value;
}

TEST_F(ConfigTab2Test, ValuesAreShownAsTheirTexts) {
  const std::vector<Reading> readings = {
      {"GetGPOStatus",
       {0, 1, 2, -1},
       {{kGpo1Status, "Low"},
        {kGpo2Status, "High"},
        {kGpo3Status, "Undefined"},
        {kGpo4Status, "Undefined"}}},
      {"GetGPIStatus",
       {1, 0, 1, 7},
       {{kGpi1Status, "High"},
        {kGpi2Status, "Low"},
        {kGpi3Status, "High"},
        {kGpi4Status, "Undefined"}}},
      {"GetSIMCardStatus", {1, 0}, {{kSim1Status, "2"}, {kSim2Status, "3"}}},
      {"GetSIMCardStatus", {0, 1}, {{kSim1Status, "1"}, {kSim2Status, "4"}}},
      {"GetSIMCardStatus", {2, 2}, {{kSim1Status, "Undefined"}, {kSim2Status, "Undefined"}}},
      {"GetProgramLEDStatus", {0}, {{kProgramLedStatus, "LED OFF"}}},
      {"GetProgramLEDStatus", {1}, {{kProgramLedStatus, "LED ON"}}},
      {"GetProgramLEDStatus", {2}, {{kProgramLedStatus, "Undefined"}}},
      {"GetWakeOnLanStatus", {1}, {{kWakeOnLanStatus, "Enable"}}},
      {"GetWakeOnLanStatus", {-1}, {{kWakeOnLanStatus, "Undefined"}}},
      {"GetExternal12VStatus", {0}, {{kExternal12VStatus, "Disable"}}},
      {"GetExternal5VStatus", {1}, {{kExternal5VStatus, "Enable"}}},
      {"GetExternal5VStatus", {3}, {{kExternal5VStatus, "Undefined"}}},
  };
  StartOnPage(kTab);
  CDialogConfigTab2& page = Page();
  ExpectReadingsShown(readings, kTab, [&page] {
    page.ReadGPOStatus();
    page.ReadGPIStatus();
    page.ReadSIMCardStatus();
    page.ReadProgramLEDStatus();
    page.ReadWakeOnLanStatus();
    page.ReadExternal12VStatus();
    page.ReadExternal5VStatus();
  });
}

const SetCommand kSetCommands[] = {
    {kSelectSimCard,
     "SetSIMCardSelect",
     {{kSim1Choice, 1}, {kSim2Choice, 0}},
     {1, 0},
     "Set SIM Card Select Success.",
     "Set SIM Card Select Failed!!!",
     "GetSIMCardStatus",
     {{kSim1Status, "2"}, {kSim2Status, "3"}}},
    {kSetGpo,
     "SetGPOControl",
     {{kGpo1Choice, 0}, {kGpo2Choice, 0}, {kGpo3Choice, 0}, {kGpo4Choice, 0}},
     {0, 0, 0, 0},
     "Set GPO success.",
     "Set GPO failed!!!",
     "GetGPOStatus",
     {{kGpo1Status, "Low"}, {kGpo2Status, "Low"}, {kGpo3Status, "Low"}, {kGpo4Status, "Low"}}},
    {kSetGpo,
     "SetGPOControl",
     {{kGpo1Choice, 1}, {kGpo2Choice, 0}, {kGpo3Choice, 1}, {kGpo4Choice, 0}},
     {1, 0, 1, 0},
     "Set GPO success.",
     "Set GPO failed!!!",
     "GetGPOStatus",
     {{kGpo1Status, "High"}, {kGpo2Status, "Low"}, {kGpo3Status, "High"}, {kGpo4Status, "Low"}}},
    {kSetProgramLed,
     "SetProgramLEDControl",
     {{kProgramLedChoice, 1}},
     {1},
     "Set Program LED Control Success.",
     "Set Program LED Control Failed!!!",
     "GetProgramLEDStatus",
     {{kProgramLedStatus, "LED ON"}}},
    {kSetWakeOnLan,
     "SetWakeOnLanControl",
     {{kWakeOnLanChoice, 1}},
     {1},
     "Set Wake On Lan Success.",
     "Set Wake On Lan Failed!!!",
     "GetWakeOnLanStatus",
     {{kWakeOnLanStatus, "Enable"}}},
    {kSetExternal12V,
     "SetExternal12VControl",
     {{kExternal12VChoice, 1}},
     {1},
     "Set External 12V Control Success.",
     "Set External 12V Control Failed!!!",
     "GetExternal12VStatus",
     {{kExternal12VStatus, "Enable"}}},
    {kSetExternal5V,
     "SetExternal5VControl",
     {{kExternal5VChoice, 1}},
     {1},
     "Set External 5V Control Success.",
     "Set External 5V Control Failed!!!",
     "GetExternal5VStatus",
     {{kExternal5VStatus, "Enable"}}},
};

TEST_F(ConfigTab2Test, SetCommandsPassTheSelectionsReportAndRereadTheirGroupOnlyOnSuccess) {
  for (const SetCommand& command : kSetCommands) ExpectSetFailsThenSucceeds(command, kTab);
}

TEST_F(ConfigTab2Test, SetWithoutSelectionPassesMinusOneUnchanged) {
  StartOnPage(kTab);
  Combo(kSim1Choice, kTab).setCurrentIndex(-1);
  Combo(kSim2Choice, kTab).setEditText("SIM Card 9");  // typed over: names no item
  Click(kSelectSimCard, kTab);
  EXPECT_EQ(LastCall("SetSIMCardSelect").args, (std::vector<std::int64_t>{-1, -1}));
  // The board refuses such a code, and the page says so.
  EXPECT_EQ(Status(), "Set SIM Card Select Failed!!!");
}

TEST_F(ConfigTab2Test, GetRereadsOnlyTheInputsAndNeverWritesTheStatusLine) {
  sim::FailFunction("GetGPIStatus");
  StartOnPage(kTab);
  for (FieldId id : {kGpi1Status, kGpi2Status, kGpi3Status, kGpi4Status})
    ASSERT_EQ(Text(id, kTab), "?") << id.value;
  const QString gpo1 = Text(kGpo1Status, kTab);
  dialog->StatusLine().setText("unchanged");

  Click(kGetGpi, kTab);
  EXPECT_EQ(Calls(), std::vector<std::string>{"GetGPIStatus"});
  EXPECT_EQ(Status(), "unchanged");

  sim::ClearFailures();
  ASSERT_TRUE(sim::SetOutputs("GetGPIStatus", {1, 0, 0, 1}));
  Click(kGetGpi, kTab);
  EXPECT_EQ(Text(kGpi1Status, kTab), "High");
  EXPECT_EQ(Text(kGpi2Status, kTab), "Low");
  EXPECT_EQ(Text(kGpi3Status, kTab), "Low");
  EXPECT_EQ(Text(kGpi4Status, kTab), "High");
  EXPECT_EQ(Text(kGpo1Status, kTab), gpo1);
  EXPECT_EQ(Status(), "unchanged");
}

}  // namespace
}  // namespace kmr4150::test
