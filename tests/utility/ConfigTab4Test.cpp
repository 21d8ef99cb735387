#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTreeWidget>
#include <set>

#include "UtilityFixture.h"
#include "pages/DialogConfigTab4.h"
#include "resources/ConfigTab4Template.h"

namespace kmr4150::test {
namespace {

using namespace config_tab4;

constexpr int kPage = 3;

class ConfigTab4Test : public UtilityFixture {
 protected:
  CDialogConfigTab4& Page() const {
    return *qobject_cast<CDialogConfigTab4*>(&dialog->Page(kPage));
  }
  QTreeWidget& Table() const { return Control<QTreeWidget>(kRegisterTable, kPage); }
  template <ControlKind Kind>
  QString Field(ControlId<Kind> id) const {
    return Text(id, kPage);
  }
  void Choose(int index) const { Combo(kRegisterChoice, kPage).setCurrentIndex(index); }
  void TypeValue(const QString& text) const {
    Control<QLineEdit>(kValueToWrite, kPage).setText(text);
  }
  void Press(ButtonId button) const { Click(button, kPage); }

  // The accelerometer calls since the journal was last cleared, as "Function(arg, arg)".
  static std::vector<std::string> AccelerometerCalls() {
    std::vector<std::string> calls;
    for (const auto& entry : sim::Journal()) {
      if (entry.function.find("Gsensor") == std::string::npos) continue;
      std::string call = entry.function + "(";
      for (std::size_t i = 0; i < entry.args.size(); ++i)
        call += (i == 0 ? "" : ", ") + std::to_string(entry.args[i]);
      calls.push_back(call + ")");
    }
    return calls;
  }

  // Starts the program and shows the page, with its staged read run through.
  void StartOnPage() {
    Start();
    SelectTab(kPage);
    timers.Advance(200);
    ASSERT_TRUE(Page().StagedReadFinished());
  }

  QStringList Row(int row) const {
    QStringList texts;
    const QTreeWidgetItem* item = Table().topLevelItem(row);
    for (int column = 0; item != nullptr && column < item->columnCount(); ++column)
      texts << item->text(column);
    return texts;
  }
};

TEST_F(ConfigTab4Test, StagedReadWritesPowerControlReadsItListsAllThenKeepsTheAxesLive) {
  Start();
  sim::SetRegister(45, 0x00);  // standby: the page's first write starts the measuring
  sim::ClearJournal();
  SelectTab(kPage);

  struct Expected {
    int atMs;
    std::string call;
  };
  const Expected expected[] = {
      {0, "SetGsensorData(45, 1)"},   {100, "GetGsensorData(45, 1)"},
      {200, "GetGsensorData(0, 1)"},  {200, "GetGsensorData(29, 29)"},
      {400, "GetGsensorData(50, 6)"}, {600, "GetGsensorData(50, 6)"},
      {800, "GetGsensorData(50, 6)"},
  };
  // A millisecond at a time, so that a call one millisecond early or late shows.
  std::vector<std::string> seen;
  timers.Advance(0);
  for (int ms = 0; ms <= 800; ++ms) {
    if (ms > 0) timers.Advance(1);
    const auto calls = AccelerometerCalls();
    for (std::size_t i = seen.size(); i < calls.size(); ++i) {
      ASSERT_LT(i, std::size(expected)) << "unexpected " << calls[i] << " at " << ms << " ms";
      EXPECT_EQ(calls[i], expected[i].call);
      EXPECT_EQ(ms, expected[i].atMs) << calls[i];
    }
    seen = calls;
  }
  EXPECT_EQ(seen.size(), std::size(expected));

  EXPECT_EQ(sim::RegisterValue(45), 0x0A);
  EXPECT_EQ(Field(kRegisterValue), "0A ");
  EXPECT_EQ(Table().topLevelItemCount(), 31);
  EXPECT_EQ(Status(), "Get all Gsensor Data Success.");
  // The choice and the typed value stay as they were.
  EXPECT_EQ(Combo(kRegisterChoice, kPage).currentIndex(), 17);
  EXPECT_EQ(Field(kValueToWrite), "0A");
}

TEST_F(ConfigTab4Test, FirstStepReportsItsWriteInTheStatusLine) {
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails);
    sim::Reset();
    if (fails) sim::FailFunction("SetGsensorData");
    Start();
    SelectTab(kPage);
    timers.Advance(0);
    EXPECT_EQ(Status(), fails ? "Set Gsensor Data Failed!!!" : "Set Gsensor Data Success.");
    SetAppMainWindow(nullptr);
    dialog.reset();
  }
}

TEST_F(ConfigTab4Test, ChoiceListHoldsThirtyRegistersInOrderWithPowerControlChosen) {
  Start();
  QComboBox& combo = Combo(kRegisterChoice, kPage);
  ASSERT_EQ(combo.count(), 30);
  const std::pair<int, const char*> samples[] = {{0, "00 : DEVID"},    {1, "29 : THRESH_TAP"},
                                                 {16, "44 : BW_RATE"}, {17, "45 : POWER_CTL"},
                                                 {22, "50 : DATA_X0"}, {29, "57 : FIFO_STATUS"}};
  for (const auto& [index, text] : samples) EXPECT_EQ(combo.itemText(index), text) << index;
  EXPECT_EQ(combo.currentIndex(), 17);
  EXPECT_EQ(Field(kValueToWrite), "0A");
}

TEST_F(ConfigTab4Test, ChoiceNamesItsRegisterForReadAndWrite) {
  StartOnPage();
  const std::pair<int, std::int64_t> cases[] = {{0, 0}, {1, 29}, {2, 30}, {17, 45}, {29, 57}};
  for (const auto& [index, address] : cases) {
    SCOPED_TRACE(index);
    Choose(index);
    sim::ClearJournal();
    Press(kReadRegister);
    Press(kWriteRegister);
    EXPECT_EQ(AccelerometerCalls(),
              (std::vector<std::string>{"GetGsensorData(" + std::to_string(address) + ", 1)",
                                        "SetGsensorData(" + std::to_string(address) + ", 1)"}));
  }
}

TEST_F(ConfigTab4Test, WithoutAChosenRegisterNothingIsAskedOfTheDevice) {
  StartOnPage();
  struct Case {
    const char* name;
    std::function<void(QComboBox&)> unchoose;
  };
  const Case cases[] = {
      {"no item selected", [](QComboBox& combo) { combo.setCurrentIndex(-1); }},
      {"text typed that names no item",
       [](QComboBox& combo) { combo.setEditText(QStringLiteral("45")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Choose(17);
    c.unchoose(Combo(kRegisterChoice, kPage));
    dialog->StatusLine().setText("before");
    sim::ClearJournal();
    Press(kReadRegister);
    EXPECT_EQ(Field(kRegisterValue), "?");
    EXPECT_EQ(Status(), "before") << "a read reports nothing";
    Press(kWriteRegister);
    EXPECT_EQ(Status(), "Set Gsensor Data Failed!!!");
    EXPECT_TRUE(AccelerometerCalls().empty());
  }
}

TEST_F(ConfigTab4Test, WriteTakesOneOrTwoHexDigitsWithOrWithoutPrefixAndRefusesAnythingElse) {
  StartOnPage();
  Choose(1);  // THRESH_TAP, a register the user may write
  struct Case {
    const char* text;
    std::optional<std::uint8_t> written;  // none: refused
  };
  const Case cases[] = {
      {"0A", 0x0A},      {"ff", 0xFF}, {"FF", 0xFF},  {"0xFF", 0xFF},       {"0x1F", 0x1F},
      {"0X1f", 0x1F},    {"7", 0x07},  {"0x7", 0x07}, {"00", 0x00},         {"aB", 0xAB},
      {"", {}},          {"G5", {}},   {"1FF", {}},   {"0x", {}},           {"0x1FF", {}},
      {"000000012", {}}, {" 0A", {}},  {"0A ", {}},   {"-1", {}},           {"x5", {}},
      {"0xG", {}},       {"0x 5", {}}, {"00x5", {}},  {"\xef\xbc\x91", {}},  // fullwidth 1
  };
  constexpr std::uint8_t kUntouched = 0x5A;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    ASSERT_TRUE(sim::SetRegister(29, kUntouched));
    TypeValue(QString::fromUtf8(c.text));
    sim::ClearJournal();
    Press(kWriteRegister);
    if (c.written) {
      EXPECT_EQ(AccelerometerCalls(), std::vector<std::string>{"SetGsensorData(29, 1)"});
      EXPECT_EQ(sim::RegisterValue(29), *c.written);
      EXPECT_EQ(Status(), "Set Gsensor Data Success.");
    } else {
      EXPECT_TRUE(AccelerometerCalls().empty()) << "refused text reached the device";
      EXPECT_EQ(sim::RegisterValue(29), kUntouched);
      EXPECT_EQ(Status(), "Set Gsensor Data Failed!!!");
    }
    EXPECT_EQ(Field(kValueToWrite), QString::fromUtf8(c.text)) << "the typed text stays";
  }
}

TEST_F(ConfigTab4Test, RefusedWriteOnTheDeviceReportsFailure) {
  StartOnPage();
  Choose(15);  // ACT_TAP_STATUS is read-only
  TypeValue("01");
  Press(kWriteRegister);
  EXPECT_EQ(Status(), "Set Gsensor Data Failed!!!");
}

TEST_F(ConfigTab4Test, ReadShowsTheByteAsTwoUpperCaseDigitsAndASpaceOrAQuestionMark) {
  StartOnPage();
  Choose(1);
  const std::pair<std::uint8_t, const char*> cases[] = {{0x05, "05 "}, {0xAB, "AB "}, {0, "00 "}};
  for (const auto& [value, text] : cases) {
    sim::SetRegister(29, value);
    Press(kReadRegister);
    EXPECT_EQ(Field(kRegisterValue), text);
  }
  dialog->StatusLine().setText("before");
  sim::FailFunction("GetGsensorData");
  Press(kReadRegister);
  EXPECT_EQ(Field(kRegisterValue), "?");
  EXPECT_EQ(Status(), "before");
}

TEST_F(ConfigTab4Test, TableListsEveryRegisterUnsortedUnderItsFiveColumns) {
  StartOnPage();
  QTreeWidget& table = Table();
  ASSERT_EQ(table.columnCount(), 5);
  const std::pair<const char*, int> columns[] = {
      {"Num", 40}, {"Name", 110}, {"Type", 40}, {"Value", 40}, {"Description", 300}};
  for (int column = 0; column < 5; ++column) {
    EXPECT_EQ(table.headerItem()->text(column), columns[column].first);
    if (column < 4) {
      EXPECT_EQ(table.columnWidth(column), columns[column].second) << column;
    }
  }
  // "Description" takes the list's free width, and keeps its own where there is none.
  const int fixed = 40 + 110 + 40 + 40;
  const QSize shown = table.size();
  for (const int width : {shown.width(), fixed + 600, fixed + 100}) {
    SCOPED_TRACE(width);
    table.resize(width, shown.height());
    QCoreApplication::processEvents();
    const int free = table.viewport()->width() - fixed;
    EXPECT_EQ(table.columnWidth(4), std::max(300, free)) << "free width " << free;
  }
  table.resize(shown);
  EXPECT_FALSE(table.isSortingEnabled());

  sim::SetRegister(29, 0x05);
  sim::SetRegister(50, 0x34);  // an axis register set this way stops moving
  sim::SetRegister(57, 0x80);
  Press(kRefresh);
  EXPECT_EQ(Status(), "Get all Gsensor Data Success.");
  ASSERT_EQ(table.topLevelItemCount(), 31) << "a refresh replaces the rows";
  const std::pair<int, QStringList> rows[] = {
      {0, {"0", "DEVID", "R", "E5 ", "Device ID"}},
      {1, {"1~28", "Reserved", "", "", "Reserved; do not access"}},
      {2, {"29", "THRESH_TAP", "R/W", "05 ", "Tap threshold"}},
      {12,
       {"39", "ACT_INACT_CTL", "R/W", "00 ",
        "Axis enable control for activity and inactivity detection"}},
      {18, {"45", "POWER_CTL", "R/W", "0A ", "Power-saving features control"}},
      {23, {"50", "DATAX0", "R", "34 ", "X-Axis Data 0"}},
      {30, {"57", "FIFO_STATUS", "R", "80 ", "FIFO status"}},
  };
  for (const auto& [row, texts] : rows) EXPECT_EQ(Row(row), texts) << "row " << row;
  for (int row = 2; row < 31; ++row)
    EXPECT_EQ(Row(row).value(0), QString::number(row + 27)) << "rows keep register order";
}

TEST_F(ConfigTab4Test, FailedTableReadKeepsTheRowsInsertedBeforeIt) {
  StartOnPage();
  struct Case {
    const char* name;
    int rowsBeforeFailure;  // the device fails once the table holds this many rows
    int rowsLeft;
  };
  const Case cases[] = {{"register 0 unreadable", 0, 0}, {"the 29 registers unreadable", 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::ClearFailures();
    Press(kRefresh);
    ASSERT_EQ(Table().topLevelItemCount(), 31);
    if (c.rowsBeforeFailure == 0) sim::FailFunction("GetGsensorData");
    const auto failLater =
        QObject::connect(Table().model(), &QAbstractItemModel::rowsInserted, [&] {
          if (Table().topLevelItemCount() == c.rowsBeforeFailure)
            sim::FailFunction("GetGsensorData");
        });
    Press(kRefresh);
    QObject::disconnect(failLater);
    EXPECT_EQ(Table().topLevelItemCount(), c.rowsLeft);
    EXPECT_EQ(Status(), "Get all Gsensor Data Failed!!!");
  }
  EXPECT_EQ(Row(0).value(1), "DEVID");
  EXPECT_EQ(Row(1).value(1), "Reserved");
}

TEST_F(ConfigTab4Test, WriteNeverTouchesTheReadValueOrTheTable) {
  StartOnPage();
  const QString value = Field(kRegisterValue);
  const QStringList lastRow = Row(30);
  for (const char* text : {"0A", "G5"}) {
    TypeValue(text);
    Press(kWriteRegister);
    EXPECT_EQ(Field(kRegisterValue), value);
    EXPECT_EQ(Table().topLevelItemCount(), 31);
    EXPECT_EQ(Row(30), lastRow);
  }
}

TEST_F(ConfigTab4Test, AxesAreSignedSixteenBitValuesFromLowThenHighByte) {
  StartOnPage();
  struct Case {
    std::uint8_t bytes[6];  // DATAX0, DATAX1, DATAY0, DATAY1, DATAZ0, DATAZ1
    const char* x;
    const char* y;
    const char* z;
  };
  const Case cases[] = {
      {{0xFF, 0xFF, 0x00, 0x01, 0x34, 0x12}, "-1", "256", "4660"},
      {{0x00, 0x80, 0xFF, 0x7F, 0x00, 0x00}, "-32768", "32767", "0"},
      {{0x01, 0x00, 0x80, 0xFF, 0x7F, 0x00}, "1", "-128", "127"},
  };
  for (const Case& c : cases) {
    for (std::uint8_t i = 0; i < 6; ++i)
      sim::SetRegister(static_cast<std::uint8_t>(50 + i), c.bytes[i]);
    timers.Advance(200);  // one live tick
    EXPECT_EQ(Field(kAxisX), c.x);
    EXPECT_EQ(Field(kAxisY), c.y);
    EXPECT_EQ(Field(kAxisZ), c.z);
  }
  // A failed read leaves the last readings, without a status text.
  dialog->StatusLine().setText("before");
  sim::FailFunction("GetGsensorData");
  timers.Advance(200);
  EXPECT_EQ(Field(kAxisX), "1");
  EXPECT_EQ(Field(kAxisY), "-128");
  EXPECT_EQ(Field(kAxisZ), "127");
  EXPECT_EQ(Status(), "before");
}

TEST_F(ConfigTab4Test, AxesMoveWithTheBoardWhileThePageIsShown) {
  StartOnPage();
  std::set<QString> xs, ys, zs;
  for (int tick = 0; tick < 10; ++tick) {
    sim::AdvanceClock(std::chrono::milliseconds(310));
    timers.Advance(200);
    xs.insert(Field(kAxisX));
    ys.insert(Field(kAxisY));
    zs.insert(Field(kAxisZ));
  }
  EXPECT_GT(xs.size(), 1u);
  EXPECT_GT(ys.size(), 1u);
  EXPECT_GT(zs.size(), 1u);
  // The board lies flat: Z feels about 1 g, 256 counts.
  for (const QString& z : zs) EXPECT_NEAR(z.toInt(), 256, 16) << z.toStdString();
}

TEST_F(ConfigTab4Test, HiddenPageReadsNoAxesAndResumesWhenShownAgain) {
  StartOnPage();
  timers.Advance(200);
  SelectTab(0);
  sim::ClearJournal();
  timers.Advance(1000);
  EXPECT_TRUE(AccelerometerCalls().empty());
  SelectTab(kPage);
  timers.Advance(200);
  EXPECT_EQ(AccelerometerCalls(), std::vector<std::string>{"GetGsensorData(50, 6)"});
  // Shown again: the staged read does not repeat.
  EXPECT_EQ(CountCalls("SetGsensorData"), 0);
}

}  // namespace
}  // namespace kmr4150::test
