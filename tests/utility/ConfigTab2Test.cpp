#include "UtilityFixture.h"
#include "pages/DialogConfigTab2.h"

namespace kmr4150::test {
namespace {

constexpr int kTab = 1;

class ConfigTab2Test : public UtilityFixture {
 protected:
  CDialogConfigTab2& Page() const { return PageAt<CDialogConfigTab2>(kTab); }
};

TEST_F(ConfigTab2Test, ChoiceListsKeepTheirOrderAndInitialChoice) {
  const struct {
    int id;
    QStringList items;
    int initial;
  } lists[] = {
      {1007, {"SIM Card 1", "SIM Card 2"}, 0},
      {1009, {"SIM Card 3", "SIM Card 4"}, 0},
      {1010, {"Low", "High"}, 1},
      {1011, {"Low", "High"}, 1},
      {1013, {"Low", "High"}, 1},
      {1016, {"Low", "High"}, 1},
      {1019, {"LED OFF", "LED ON"}, 0},
      {1021, {"Disable", "Enable"}, 0},
      {1023, {"Disable", "Enable"}, 0},
      {1030, {"Disable", "Enable"}, 0},
  };
  Start();
  for (const auto& list : lists) {
    QComboBox& combo = Combo(list.id, kTab);
    QStringList items;
    for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
    EXPECT_EQ(items, list.items) << list.id;
    EXPECT_EQ(combo.currentIndex(), list.initial) << list.id;
  }
  // Nothing is in the fields until the page is opened.
  for (int id : {1001, 1004, 1015, 1025, 1028}) EXPECT_EQ(Text(id, kTab), "") << id;
}

TEST_F(ConfigTab2Test, ValuesAreShownAsTheirTexts) {
  struct Case {
    const char* getter;
    std::vector<std::int32_t> outputs;
    std::vector<std::pair<int, QString>> fields;
  };
  const Case cases[] = {
      {"GetGPOStatus",
       {0, 1, 2, -1},
       {{1004, "Low"}, {1005, "High"}, {1006, "Undefined"}, {1012, "Undefined"}}},
      {"GetGPIStatus",
       {1, 0, 1, 7},
       {{1015, "High"}, {1018, "Low"}, {1020, "High"}, {1022, "Undefined"}}},
      {"GetSIMCardStatus", {1, 0}, {{1001, "2"}, {1003, "3"}}},
      {"GetSIMCardStatus", {0, 1}, {{1001, "1"}, {1003, "4"}}},
      {"GetSIMCardStatus", {2, 2}, {{1001, "Undefined"}, {1003, "Undefined"}}},
      {"GetProgramLEDStatus", {0}, {{1025, "LED OFF"}}},
      {"GetProgramLEDStatus", {1}, {{1025, "LED ON"}}},
      {"GetProgramLEDStatus", {2}, {{1025, "Undefined"}}},
      {"GetWakeOnLanStatus", {1}, {{1026, "Enable"}}},
      {"GetWakeOnLanStatus", {-1}, {{1026, "Undefined"}}},
      {"GetExternal12VStatus", {0}, {{1027, "Disable"}}},
      {"GetExternal5VStatus", {1}, {{1028, "Enable"}}},
      {"GetExternal5VStatus", {3}, {{1028, "Undefined"}}},
  };
  StartOnPage(kTab);
  CDialogConfigTab2& page = Page();
  for (const Case& c : cases) {
    ASSERT_TRUE(sim::SetOutputs(c.getter, c.outputs)) << c.getter;
    page.ReadGPOStatus();
    page.ReadGPIStatus();
    page.ReadSIMCardStatus();
    page.ReadProgramLEDStatus();
    page.ReadWakeOnLanStatus();
    page.ReadExternal12VStatus();
    page.ReadExternal5VStatus();
    for (const auto& [id, text] : c.fields) {
      EXPECT_EQ(Text(id, kTab), text) << c.getter << " field " << id;
    }
  }
}

struct SetCase {
  int button;
  const char* function;
  std::vector<std::pair<int, int>> choices;  // combo and item, in the order of the arguments
  const char* success;
  const char* failure;
  const char* reRead;
  std::vector<std::pair<int, QString>> shown;  // what the re-read shows
};

const SetCase kSetCases[] = {
    {1002,
     "SetSIMCardSelect",
     {{1007, 1}, {1009, 0}},
     "Set SIM Card Select Success.",
     "Set SIM Card Select Failed!!!",
     "GetSIMCardStatus",
     {{1001, "2"}, {1003, "3"}}},
    {1008,
     "SetGPOControl",
     {{1010, 0}, {1011, 0}, {1013, 0}, {1016, 0}},
     "Set GPO success.",
     "Set GPO failed!!!",
     "GetGPOStatus",
     {{1004, "Low"}, {1005, "Low"}, {1006, "Low"}, {1012, "Low"}}},
    {1008,
     "SetGPOControl",
     {{1010, 1}, {1011, 0}, {1013, 1}, {1016, 0}},
     "Set GPO success.",
     "Set GPO failed!!!",
     "GetGPOStatus",
     {{1004, "High"}, {1005, "Low"}, {1006, "High"}, {1012, "Low"}}},
    {1017,
     "SetProgramLEDControl",
     {{1019, 1}},
     "Set Program LED Control Success.",
     "Set Program LED Control Failed!!!",
     "GetProgramLEDStatus",
     {{1025, "LED ON"}}},
    {1024,
     "SetWakeOnLanControl",
     {{1021, 1}},
     "Set Wake On Lan Success.",
     "Set Wake On Lan Failed!!!",
     "GetWakeOnLanStatus",
     {{1026, "Enable"}}},
    {1031,
     "SetExternal12VControl",
     {{1023, 1}},
     "Set External 12V Control Success.",
     "Set External 12V Control Failed!!!",
     "GetExternal12VStatus",
     {{1027, "Enable"}}},
    {1034,
     "SetExternal5VControl",
     {{1030, 1}},
     "Set External 5V Control Success.",
     "Set External 5V Control Failed!!!",
     "GetExternal5VStatus",
     {{1028, "Enable"}}},
};

TEST_F(ConfigTab2Test, SetCommandsPassTheSelectionsReportAndRereadTheirGroupOnlyOnSuccess) {
  for (const SetCase& c : kSetCases) {
    SCOPED_TRACE(c.function);
    sim::Reset();
    StartOnPage(kTab);
    std::vector<std::int64_t> expected;
    for (const auto& [id, item] : c.choices) {
      Combo(id, kTab).setCurrentIndex(item);
      expected.push_back(item);
    }

    // A failure first: the fields keep what the staged read showed.
    std::vector<QString> before;
    for (const auto& shown : c.shown) before.push_back(Text(shown.first, kTab));
    sim::FailFunction(c.function);
    Click(c.button, kTab);
    EXPECT_EQ(Calls(), std::vector<std::string>{c.function});
    EXPECT_EQ(LastCall(c.function).args, expected);
    EXPECT_EQ(Status(), c.failure);
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      EXPECT_EQ(Text(c.shown[i].first, kTab), before[i]) << c.shown[i].first;
    }

    sim::ClearFailures();
    sim::ClearJournal();
    Click(c.button, kTab);
    EXPECT_EQ(Calls(), (std::vector<std::string>{c.function, c.reRead}));
    EXPECT_EQ(LastCall(c.function).args, expected);
    EXPECT_EQ(Status(), c.success);
    for (const auto& [id, text] : c.shown) EXPECT_EQ(Text(id, kTab), text) << id;
  }
}

TEST_F(ConfigTab2Test, SetWithoutSelectionPassesMinusOneUnchanged) {
  StartOnPage(kTab);
  Combo(1007, kTab).setCurrentIndex(-1);
  Combo(1009, kTab).setEditText("SIM Card 9");  // typed over: names no item
  Click(1002, kTab);
  EXPECT_EQ(LastCall("SetSIMCardSelect").args, (std::vector<std::int64_t>{-1, -1}));
  // The board refuses such a code, and the page says so.
  EXPECT_EQ(Status(), "Set SIM Card Select Failed!!!");
}

TEST_F(ConfigTab2Test, GetRereadsOnlyTheInputsAndNeverWritesTheStatusLine) {
  sim::FailFunction("GetGPIStatus");
  StartOnPage(kTab);
  for (int id : {1015, 1018, 1020, 1022}) ASSERT_EQ(Text(id, kTab), "?") << id;
  const QString gpo1 = Text(1004, kTab);
  dialog->StatusLine().setText("unchanged");

  Click(1014, kTab);
  EXPECT_EQ(Calls(), std::vector<std::string>{"GetGPIStatus"});
  EXPECT_EQ(Status(), "unchanged");

  sim::ClearFailures();
  ASSERT_TRUE(sim::SetOutputs("GetGPIStatus", {1, 0, 0, 1}));
  Click(1014, kTab);
  EXPECT_EQ(Text(1015, kTab), "High");
  EXPECT_EQ(Text(1018, kTab), "Low");
  EXPECT_EQ(Text(1020, kTab), "Low");
  EXPECT_EQ(Text(1022, kTab), "High");
  EXPECT_EQ(Text(1004, kTab), gpo1);
  EXPECT_EQ(Status(), "unchanged");
}

}  // namespace
}  // namespace kmr4150::test
