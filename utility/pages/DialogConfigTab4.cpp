#include "DialogConfigTab4.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <array>

#include "../ChoiceList.h"
#include "../FieldTexts.h"
#include "../resources/ConfigTab4Template.h"
#include "DeviceResult.h"
#include "KMR4150.h"

namespace kmr4150 {
namespace {

using namespace config_tab4;

// POWER_CTL: the choice list starts on it, so the page's first write starts the measuring.
constexpr int kInitialChoice = 17;
// ParseHexText turns this into 10; it is only the starting text, and whatever the field holds is
// what gets written.
constexpr const char* kInitialValueText = "0A";

// Register 0 is DEVID; 1 to 28 are reserved; the user registers run from 29 to 57.
constexpr std::uint8_t kDevIdRegister = 0;
// Added to a row's index to give its register number, so the first entry of kUserRows must
// describe register 29.
constexpr std::uint8_t kFirstUserRegister = 29;
// 29 + 29 - 1 = 57, the last register. The count sizes kUserRows and sets the length of the block
// read, so both change together.
constexpr std::int32_t kUserRegisterCount = 29;
// DATAX0 to DATAZ1: each axis as a low and a high byte.
constexpr std::uint8_t kFirstAxisRegister = 50;
// Two bytes for each of three axes, registers 50 to 55.
constexpr std::int32_t kAxisByteCount = 6;
// Choice i > 0 names register i + 28.
constexpr int kChoiceToRegister = 28;

// Must be at least kUserRegisterCount, since that block is read into a buffer of this size.
constexpr std::size_t kRegisterBufferSize = 128;
// Must stay at least kAxisByteCount, or the read would run past the array.
constexpr std::size_t kAxisBufferSize = 7;

// Only the position decides which register is used; the number in the text is for the reader.
// Entries must stay in register order without gaps from 29 on, or a choice would reach another
// register than it names.
const char* const kRegisterChoices[] = {
    "00 : DEVID",      "29 : THRESH_TAP",   "30 : OFSX",       "31 : OFSY",
    "32 : OFSZ",       "33 : DUR",          "34 : Latent",     "35 : Window",
    "36 : THRESH_ACT", "37 : THRESH_INACT", "38 : TIME_INACT", "39 : ACT_INACT_CTL",
    "40 : THRESH_FF",  "41 : TIME_FF",      "42 : TAP_AXES",   "43 : ACT_TAP_STATUS",
    "44 : BW_RATE",    "45 : POWER_CTL",    "46 : INT_ENABLE", "47 : INT_MAP",
    "48 : INT_SOURCE", "49 : DATA_FORMAT",  "50 : DATA_X0",    "51 : DATA_X1",
    "52 : DATA_Y0",    "53 : DATA_Y1",      "54 : DATA_Z0",    "55 : DATA_Z1",
    "56 : FIFO_CTL",   "57 : FIFO_STATUS",
};

struct RegisterRow {
  const char* name;
  const char* type;
  const char* description;
};

// Row 0 is DEVID, row 1 the reserved registers, row r from 2 on register r + 27.
constexpr RegisterRow kDevIdRow{"DEVID", "R", "Device ID"};
constexpr RegisterRow kReservedRow{"Reserved", "", "Reserved; do not access"};
constexpr const char* kReservedNum = "1~28";
// Entry i describes register 29 + i, so entry 16 is register 45, POWER_CTL. An extra entry does
// not compile, but a missing one would leave null texts at the end.
constexpr RegisterRow kUserRows[kUserRegisterCount] = {
    {"THRESH_TAP", "R/W", "Tap threshold"},
    {"OFSX", "R/W", "X-axis offset"},
    {"OFSY", "R/W", "Y-axis offset"},
    {"OFSZ", "R/W", "Z-axis offset"},
    {"DUR", "R/W", "Tap duration"},
    {"Latent", "R/W", "Tap latency"},
    {"Window", "R/W", "Tap window"},
    {"THRESH_ACT", "R/W", "Activity threshold"},
    {"THRESH_INACT", "R/W", "Inactivity threshold"},
    {"TIME_INACT", "R/W", "Inactivity time"},
    {"ACT_INACT_CTL", "R/W", "Axis enable control for activity and inactivity detection"},
    {"THRESH_FF", "R/W", "Free-fall threshold"},
    {"TIME_FF", "R/W", "Free-fall time"},
    {"TAP_AXES", "R/W", "Axis control for single tap/double tap"},
    {"ACT_TAP_STATUS", "R", "Source of single tap/double tap"},
    {"BW_RATE", "R/W", "Data rate and power mode control"},
    {"POWER_CTL", "R/W", "Power-saving features control"},
    {"INT_ENABLE", "R/W", "Interrupt enable control"},
    {"INT_MAP", "R/W", "Interrupt mapping control"},
    {"INT_SOURCE", "R", "Source of interrupts"},
    {"DATA_FORMAT", "R/W", "Data format control"},
    {"DATAX0", "R", "X-Axis Data 0"},
    {"DATAX1", "R", "X-Axis Data 1"},
    {"DATAY0", "R", "Y-Axis Data 0"},
    {"DATAY1", "R", "Y-Axis Data 1"},
    {"DATAZ0", "R", "Z-Axis Data 0"},
    {"DATAZ1", "R", "Z-Axis Data 1"},
    {"FIFO_CTL", "R/W", "FIFO control"},
    {"FIFO_STATUS", "R", "FIFO status"},
};

// Column widths of the table in pixels: Num, Name, Type, Value, Description.
constexpr int kColumnWidths[] = {40, 110, 40, 40, 300};

// A register value as the page shows it: two upper-case digits and a space.
QString RegisterText(std::uint8_t value) { return QString::asprintf("%02X ", value); }

// The table takes ownership of the new item and deletes it when it is cleared. Rows are appended,
// so the order of the calls is the order shown.
void AddRow(QTreeWidget& table, const QString& num, const RegisterRow& row, const QString& value) {
  table.addTopLevelItem(
      new QTreeWidgetItem(QStringList{num, QString::fromUtf8(row.name), QString::fromUtf8(row.type),
                                      value, QString::fromUtf8(row.description)}));
}

// Accepts ASCII digits and letters only and returns -1 for the rest, so digits of other scripts
// are refused.
int HexDigit(QChar character) {
  const char16_t c = character.unicode();
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// A signed 16-bit axis reading from its low and high byte.
int AxisValue(std::uint8_t low, std::uint8_t high) {
  // The bytes are joined as unsigned and then reinterpreted as signed: low FE and high FF give
  // FFFE, which is -2. Without the 16-bit cast it would read 65534.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(high << 8 | low));
}

}  // namespace

// The order matters: the write comes first so that the two reads after it show its effect. The
// live query touches only the axis fields, so the table keeps the values of its last full read.
CDialogConfigTab4::CDialogConfigTab4(QWidget& parent, const Platform& platform)
    : StagedReadPage(kConfigTab4Template, parent, platform.timers,
                     {.steps = {[this] { WriteSelectedRegister(); },
                                [this] { ReadSelectedRegister(); }, [this] { ReadAllRegisters(); }},
                      .stepIntervalMs = 100,
                      .firstLiveIntervalMs = 200,
                      .liveQuery = [this] { ReadAxisData(); }}) {}

void CDialogConfigTab4::OnControlsBuilt() {
  QStringList choices;
  for (const char* choice : kRegisterChoices) choices << QString::fromUtf8(choice);
  FillChoiceList(Controls()[kRegisterChoice], choices, kInitialChoice);
  Controls().SetText(kValueToWrite, QString::fromUtf8(kInitialValueText));

  QTreeWidget& table = Controls()[kRegisterTable];
  table.setHeaderLabels({QStringLiteral("Num"), QStringLiteral("Name"), QStringLiteral("Type"),
                         QStringLiteral("Value"), QStringLiteral("Description")});
  for (int column = 0; column < static_cast<int>(std::size(kColumnWidths)); ++column) {
    table.setColumnWidth(column, kColumnWidths[column]);
  }
  // The description takes the free width beyond its own, rather than be cut beside it.
  table.header()->setStretchLastSection(true);

  OnClicked(kReadRegister, &CDialogConfigTab4::OnReadGSensorData);
  OnClicked(kWriteRegister, &CDialogConfigTab4::OnWriteGSensorData);
  OnClicked(kRefresh, &CDialogConfigTab4::OnRefresh);
}

// Takes one or two hexadecimal digits with an optional 0x in either case: "0x1F" gives 1 * 16 + 15
// = 31. Spaces are not trimmed, so they make the text invalid.
std::optional<std::uint8_t> CDialogConfigTab4::ParseHexText(const QString& text) {
  QStringView digits(text);
  if (digits.startsWith(u"0x", Qt::CaseInsensitive)) digits = digits.mid(2);
  // Checked after the prefix is removed, so "0x" alone is refused as empty. Two digits at most
  // keep the value within 255, and the cast to a byte below loses nothing.
  if (digits.isEmpty() || digits.size() > 2) return std::nullopt;
  int value = 0;
  for (const QChar character : digits) {
    const int digit = HexDigit(character);
    if (digit < 0) return std::nullopt;
    value = value * 16 + digit;
  }
  return static_cast<std::uint8_t>(value);
}

// Empty when nothing is selected, which the callers treat as a failed access without asking the
// device.
std::optional<std::uint8_t> CDialogConfigTab4::ChosenRegister() const {
  const int index = SelectedIndex(Controls()[kRegisterChoice]);
  if (index < 0) return std::nullopt;
  // Choice 0 is the exception, as registers 1 to 28 are not offered: choice 1 gives 29, choice 17
  // gives 45 and choice 29 gives 57.
  return static_cast<std::uint8_t>(index == 0 ? kDevIdRegister : index + kChoiceToRegister);
}

void CDialogConfigTab4::WriteSelectedRegister() {
  const std::optional<std::uint8_t> address = ChosenRegister();
  const std::optional<std::uint8_t> value = ParseHexText(Controls().Text(kValueToWrite));
  // Without a register or a value there is nothing to write, and the device is not asked.
  const bool written =
      address && value && settings::Succeeded(SetGsensorData(*address, &*value, 1));
  ReportCommand(written, QStringLiteral("Set Gsensor Data Success."),
                QStringLiteral("Set Gsensor Data Failed!!!"));
}

void CDialogConfigTab4::ReadSelectedRegister() {
  const std::optional<std::uint8_t> address = ChosenRegister();
  std::array<std::uint8_t, kRegisterBufferSize> buffer{};
  const bool read = address && settings::Succeeded(GetGsensorData(*address, buffer.data(), 1));
  Controls().SetText(kRegisterValue, read ? RegisterText(buffer[0]) : kFailedReadText);
}

void CDialogConfigTab4::ReadAllRegisters() {
  QTreeWidget& table = Controls()[kRegisterTable];
  // Clearing here is what lets FillRegisterTable simply append; without it each refresh would add
  // a second set of rows.
  table.clear();
  table.viewport()->repaint();  // the list shows empty while the device is asked
  ReportCommand(FillRegisterTable(table), QStringLiteral("Get all Gsensor Data Success."),
                QStringLiteral("Get all Gsensor Data Failed!!!"));
}

bool CDialogConfigTab4::FillRegisterTable(QTreeWidget& table) const {
  std::array<std::uint8_t, kRegisterBufferSize> buffer{};
  if (!settings::Succeeded(GetGsensorData(kDevIdRegister, buffer.data(), 1))) return false;
  AddRow(table, QString::number(kDevIdRegister), kDevIdRow, RegisterText(buffer[0]));
  AddRow(table, QString::fromUtf8(kReservedNum), kReservedRow, QString());

  buffer.fill(0);
  if (!settings::Succeeded(GetGsensorData(kFirstUserRegister, buffer.data(), kUserRegisterCount)))
    return false;
  for (std::size_t i = 0; i < std::size(kUserRows); ++i) {
    AddRow(table, QString::number(kFirstUserRegister + i), kUserRows[i], RegisterText(buffer[i]));
  }
  return true;
}

void CDialogConfigTab4::ReadAxisData() {
  std::array<std::uint8_t, kAxisBufferSize> buffer{};
  // A failed read leaves the last readings.
  if (!settings::Succeeded(GetGsensorData(kFirstAxisRegister, buffer.data(), kAxisByteCount)))
    return;
  const FieldId fields[] = {kAxisX, kAxisY, kAxisZ};
  for (std::size_t axis = 0; axis < std::size(fields); ++axis) {
    Controls().SetText(fields[axis],
                       QString::number(AxisValue(buffer[2 * axis], buffer[2 * axis + 1])));
  }
}

// The handlers call the same functions as the staged steps, so a change to one of those affects
// both the start-up sequence and its button.
void CDialogConfigTab4::OnReadGSensorData() { ReadSelectedRegister(); }
void CDialogConfigTab4::OnWriteGSensorData() { WriteSelectedRegister(); }
void CDialogConfigTab4::OnRefresh() { ReadAllRegisters(); }

}  // namespace kmr4150
