// kmr4150-status --text on the simulated board: the pages' texts, in one column.
#include <map>

#include "StatusBoard.h"

namespace kmr4150::status::test {
namespace {

// Read() takes the printed text apart into headings, titled values and remaining lines, and the
// tests compare these parts with what the known board must show. Alignment is checked while
// reading, so each test that uses Read() checks it as well.
class TextFormTest : public StatusBoard {
 protected:
  // Headings keep their order. Values are found by title, so their order is lost, and of two lines
  // with the same title only the last would remain.
  struct Lines {
    std::vector<std::string> headings;
    std::map<std::string, std::string> values;  // by title
    std::vector<std::string> rest;              // lines that are neither
  };

  // Splits the text into headings and "  Title  value" lines, expecting every value in the
  // same column.
  static Lines Read(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    std::string line;
    // Zero means that no value has been seen yet. It cannot be a real column, as value lines begin
    // with two spaces.
    std::size_t column = 0;
    while (std::getline(in, line)) {
      // Only value lines are indented. Of the others, a colon marks a message such as "Failed
      // device calls: ...", and anything else counts as a heading, an empty line included.
      if (!line.starts_with("  ")) {
        (line.find(':') == std::string::npos ? lines.headings : lines.rest).push_back(line);
        continue;
      }
      // The search starts after the indent, which would otherwise be found itself. Two spaces end
      // the title, so single ones may stand in it, as in "Time out". For "  GPS   Disable" the gap
      // is at 5 and the value at 8, and the title is the 3 characters from 2.
      const std::size_t gap = line.find("  ", 2);
      const std::size_t value = line.find_first_not_of(' ', gap);
      // The first value sets the column for all later ones. Positions count bytes, which works
      // because the two-byte degree sign stands in values, not in titles.
      if (column == 0) column = value;
      EXPECT_EQ(value, column) << "not aligned: " << line;
      lines.values[line.substr(2, gap - 2)] = line.substr(value);
    }
    return lines;
  }
};

TEST_F(TextFormTest, ShowsWhatThePagesShow) {
  SetKnownValues();
  const Run run = Status({"--text"});
  EXPECT_EQ(run.status, kExitRead) << run.err;
  const Lines lines = Read(run.out);
  // The vector also fixes the order of the sections.
  EXPECT_EQ(lines.headings,
            (std::vector<std::string>{"Board", "Power", "Backup battery", "PoE", "Inputs",
                                      "Outputs", "Radios", "Watchdog", "MCU update"}));
  EXPECT_TRUE(lines.rest.empty());
  // The whole map is compared below, so a missing line and an extra one both fail. Some values are
  // coarser than in the metrics: 12345 from GetSupplyVoltage shows as 12.3 V here.
  const std::map<std::string, std::string> expected{
      {"BIOS Version", "R1.10"},
      {"MCU Version", "PX318M07"},
      {"Hardware Version", "C"},
      {"IMEI", "356938035643809"},
      {"Input Voltage", "12.3 V"},
      {"Frequency-In", "50 Hz"},
      {"Ignition", "ON"},
      {"Power Type", "24V"},
      {"Backup Battery Status", "Discharge Now."},
      {"Backup Battery Voltage", "3.7 V"},
      {"Backup Battery Temperature", "-5\u00B0C"},
      {"PSE FW Version", "12"},
      {"PSE Temperature", "45\u00B0C"},
      {"Total Consumption (W)", "19"},
      {"Power Budget (W)", "60"},
      {"Port 1 Status", "POE power on"},
      {"Port 2 Status", "POE power off"},
      {"Port 1 Power Consumption (W)", "13"},
      {"Port 2 Power Consumption (W)", "6"},
      {"GPI1", "High"},
      {"GPI2", "Low"},
      {"GPI3", "High"},
      {"GPI4", "Low"},
      {"GPO1", "Low"},
      {"GPO2", "High"},
      {"GPO3", "Low"},
      {"GPO4", "High"},
      {"WWAN1(CN19)", "Enable"},
      {"WWAN1 Wakeup", "Disable"},
      {"WWAN2(CN20)", "Enable"},
      {"WiFi 1", "Disable"},
      {"WiFi 2", "Enable"},
      {"BT1", "Enable"},
      {"BT2", "Disable"},
      {"GPS", "Disable"},
      {"WDT", "Enable"},
      {"Time out", "42 Sec"},
      {"Firmware version", "PX318M07"},
      {"Last update", "none"},
  };
  EXPECT_EQ(lines.values, expected);
}

TEST_F(TextFormTest, FailedReadingsShowAsThePagesShowThem) {
  SetKnownValues();
  FailSomeReadings();
  const Run run = Status({"--text"});
  EXPECT_EQ(run.status, kExitSomeFailed);
  const Lines lines = Read(run.out);
  // Unlike the metrics, the text keeps the line of a failed reading and puts a question mark in
  // it. The frequency keeps its unit, "? Hz", while the PSE temperature loses it.
  EXPECT_EQ(lines.values.at("IMEI"), "?");
  EXPECT_EQ(lines.values.at("Frequency-In"), "? Hz");
  EXPECT_EQ(lines.values.at("PSE Temperature"), "?");
  // The next three lines all depend on the single call GetWWANStatus and so fail together.
  EXPECT_EQ(lines.values.at("WWAN1(CN19)"), "?");
  EXPECT_EQ(lines.values.at("WWAN1 Wakeup"), "?");
  EXPECT_EQ(lines.values.at("WWAN2(CN20)"), "?");
  EXPECT_EQ(lines.values.at("WiFi 2"), "Enable");
  // Expects exactly one line besides headings and values, naming each failed call once even where
  // several values hang on it.
  EXPECT_EQ(lines.rest, std::vector<std::string>{"Failed device calls: GetIMEI GetInputFrequency "
                                                 "GetPSETemperature GetWWANStatus"});
  for (const char* function :
       {"GetIMEI", "GetInputFrequency", "GetPSETemperature", "GetWWANStatus"}) {
    EXPECT_NE(run.err.find(function), std::string::npos) << function;
  }
}

TEST_F(TextFormTest, WithoutABoardSaysWhy) {
  sim::SetConnectFails(true);
  const Run run = Status({"--text"});
  EXPECT_EQ(run.status, kExitNoConnection);
  // The reason goes to both streams, so it is seen even where only one of them is kept.
  EXPECT_EQ(run.out, "No board: cannot connect to the board (Connect returned 0)\n");
  EXPECT_EQ(run.err, "kmr4150-status: cannot connect to the board (Connect returned 0)\n");
}

}  // namespace
}  // namespace kmr4150::status::test
