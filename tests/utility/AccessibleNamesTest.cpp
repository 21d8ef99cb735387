/*
 * Asks Qt's accessibility interfaces what a screen reader would be told of the dialog's controls.
 * The first test compares a table of chosen controls, page by page, with their name, role,
 * description and input state. The second checks that naming a control has not displaced its
 * content, text positions and selection included. The last walks all pages and needs no table: it
 * demands a name for each visible control and no two alike on one page. Each test calls Start()
 * first and selects a page before it looks at the controls there.
 */
#include <QAccessible>
#include <QCoreApplication>
#include <QLineEdit>
#include <map>
#include <tuple>

#include "IpAddressControl.h"
#include "UtilityFixture.h"
#include "resources/ConfigTab1Template.h"
#include "resources/ConfigTab2Template.h"
#include "resources/ConfigTab3Template.h"
#include "resources/ConfigTab4Template.h"
#include "resources/ConfigTab5Template.h"
#include "resources/ConfigTab6Template.h"
#include "resources/ConfigTab7Template.h"
#include "resources/ConfigTab8Template.h"

namespace kmr4150::test {
namespace {

using AccessibleNamesTest = UtilityFixture;

// What a screen reader is told of a control's input.
enum class Input { kReadOnly, kEditable, kNone };

// One control and what it must announce. Pages count from 0, so page 4 holds the controls of
// config_tab5. The description is compared even where a row leaves it out, and the control must
// then have an empty one.
struct Expected {
  int page;
  int id;
  const char* name;
  QAccessible::Role role;
  Input input;
  const char* description = "";  // the group frame around the control
};

// Ids carry their kind of control in their type. Deducing the kind lets ids of all kinds share the
// one int column of the table.
template <ControlKind Kind>
constexpr int Id(ControlId<Kind> id) {
  return id.value;
}

using R = QAccessible::Role;
// Short names that keep a table row on one line where possible.
constexpr Input kRo = Input::kReadOnly;
constexpr Input kEd = Input::kEditable;
constexpr Input kNo = Input::kNone;

// A selection that covers each way a control gets its name, not a full list. Completeness is the
// matter of the last test. A read-only field and the list beside it may share a name, as with
// "WWAN1(CN19)", because their roles differ.
const Expected kTable[] = {
    // Config 1: a label names the field and the list to its right; buttons their text.
    {0, Id(config_tab1::kBiosVersion), "BIOS Version", R::EditableText, kRo, "System Info"},
    {0, Id(config_tab1::kMcuVersion), "MCU Version", R::EditableText, kRo, "System Info"},
    {0, Id(config_tab1::kWwan1Status), "WWAN1(CN19)", R::EditableText, kRo, "WWAN"},
    {0, Id(config_tab1::kWwan1Choice), "WWAN1(CN19)", R::ComboBox, kEd, "WWAN"},
    {0, Id(config_tab1::kWwan2Choice), "WWAN2(CN20)", R::ComboBox, kEd, "WWAN"},
    {0, Id(config_tab1::kSetWwan), "Set", R::Button, kNo, "WWAN"},
    {0, Id(config_tab1::kSetGps), "Set", R::Button, kNo, "GPS"},
    {0, Id(config_tab1::kTimeoutChoice), "Time out", R::ComboBox, kEd, "WDT"},
    {0, Id(config_tab1::kSetWatchdogTimeout), "Set WDT timeout", R::Button, kNo, "WDT"},
    // Config 2
    {1, Id(config_tab2::kGpi3Status), "GPI3", R::EditableText, kRo, "GPI"},
    {1, Id(config_tab2::kSim2Status), "WWAN2(CN20)", R::EditableText, kRo, "SIM Card"},
    {1, Id(config_tab2::kSim2Choice), "WWAN2(CN20)", R::ComboBox, kEd, "SIM Card"},
    {1, Id(config_tab2::kSelectSimCard), "Select SIM Card", R::Button, kNo, "SIM Card"},
    {1, Id(config_tab2::kExternal5VChoice), "External 5V", R::ComboBox, kEd, "External 5V"},
    // Config 3: column headers name nothing; labels in a row each name their own pair.
    {2, Id(config_tab3::kVoltageLevelStatus), "Voltage Level", R::EditableText, kRo,
     "Low Battery Voltage Protection"},
    {2, Id(config_tab3::kVoltageLevelChoice), "Voltage Level", R::ComboBox, kEd,
     "Low Battery Voltage Protection"},
    {2, Id(config_tab3::kPowerTypeStatus), "Power Type", R::EditableText, kRo, "Power Input Type"},
    {2, Id(config_tab3::kPowerOnTimeChoice), "Power On", R::ComboBox, kEd, "Delay Time"},
    {2, Id(config_tab3::kAlarmHourStatus), "Hour", R::EditableText, kRo, "RTC Wake Up Timer"},
    {2, Id(config_tab3::kAlarmMinuteChoice), "Min", R::ComboBox, kEd, "RTC Wake Up Timer"},
    {2, Id(config_tab3::kSetAlarm), "Set Alarm", R::Button, kNo, "RTC Wake Up Timer"},
    {2, Id(config_tab3::kSetAlarmTimer), "Set Alarm Timer", R::Button, kNo, "RTC Wake Up Timer"},
    // G-Sensor: fields after a button and the table are named by the template; a label
    // above names the field below it.
    {3, Id(config_tab4::kRegisterChoice), "G-Sensor Reg Index", R::ComboBox, kEd},
    {3, Id(config_tab4::kReadRegister), "Read G-Sensor Data", R::Button, kNo},
    {3, Id(config_tab4::kRegisterValue), "G-Sensor Data", R::EditableText, kRo},
    {3, Id(config_tab4::kValueToWrite), "G-Sensor Data, value to set", R::EditableText, kEd},
    {3, Id(config_tab4::kRegisterTable), "G-Sensor Registers", R::Tree, kNo},
    {3, Id(config_tab4::kAxisX), "DATAX", R::EditableText, kRo},
    {3, Id(config_tab4::kAxisZ), "DATAZ", R::EditableText, kRo},
    // Tracker: the entry beside a read-only field is that name's value to set.
    {4, Id(config_tab5::kApn), "WWAN APN", R::EditableText, kRo},
    {4, Id(config_tab5::kApnEntry), "WWAN APN, value to set", R::EditableText, kEd},
    {4, Id(config_tab5::kServerIp), "Server IP", R::EditableText, kRo},
    {4, Id(config_tab5::kServerIpEntry), "Server IP, value to set", R::Grouping, kNo},
    {4, Id(config_tab5::kDns2Entry), "WWAN DNS2, value to set", R::Grouping, kNo},
    {4, Id(config_tab5::kServerPortEntry), "Server Port, value to set", R::EditableText, kEd},
    {4, Id(config_tab5::kPhoneSlotChoice), "Phone Number Slot", R::ComboBox, kEd},
    {4, Id(config_tab5::kPhoneNumber), "Phone Number", R::EditableText, kRo},
    {4, Id(config_tab5::kPhoneNumberEntry), "Phone Number, value to set", R::EditableText, kEd},
    {4, Id(config_tab5::kTrackerModeChoice), "Tracker Mode", R::ComboBox, kEd},
    {4, Id(config_tab5::kImei), "IMEI", R::EditableText, kRo},
    {4, Id(config_tab5::kSmsContent), "SMS Content", R::EditableText, kRo},
    {4, Id(config_tab5::kSmsContentEntry), "SMS Content, value to set", R::EditableText, kEd},
    {4, Id(config_tab5::kSetAll), "Set", R::Button, kNo},
    {4, Id(config_tab5::kGetAll), "Get", R::Button, kNo},
    // Battery: the alarm text takes the status field's place and its name.
    {5, Id(config_tab6::kBatteryStatus), "Backup Battery Status", R::EditableText, kRo},
    {5, Id(config_tab6::kAlarmText), "Backup Battery Status", R::EditableText, kRo},
    {5, Id(config_tab6::kBatteryTemperature), "Backup Battery Temperature", R::EditableText, kRo},
    {5, Id(config_tab6::kClear), "Clear", R::Button, kNo},
    // PoE
    {6, Id(config_tab7::kPseFirmwareVersion), "PSE FW Version", R::EditableText, kRo},
    {6, Id(config_tab7::kPort2PowerConsumption), "Port 2 Power Consumption", R::EditableText, kRo},
    // Event
    {7, Id(config_tab8::kEventLog), "Event Log", R::List, kNo},
};

// Qt caches the interface and deletes it itself, so callers get a reference and must not delete
// it. The throw replaces an ASSERT, which cannot be used in a function that returns a value, and
// gtest reports the exception as a failure of the test.
QAccessibleInterface& Interface(QWidget& widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget);
  if (accessible == nullptr) throw std::logic_error("no accessible interface");
  return *accessible;
}

TEST_F(AccessibleNamesTest, ControlsAreNamedByTheirTemplatesLabels) {
  Start();
  for (const Expected& e : kTable) {
    SelectTab(e.page);
    QWidget* widget = Controls(e.page).Item(e.id);
    // Ends the whole test, not just this row, since the next line dereferences the pointer. The
    // row is spelled out here because the trace that names it is set only afterwards.
    ASSERT_NE(widget, nullptr) << "page " << e.page << " control " << e.id;
    const QAccessibleInterface& accessible = Interface(*widget);
    SCOPED_TRACE(testing::Message() << "page " << e.page << " control " << e.id);
    EXPECT_EQ(accessible.text(QAccessible::Name), e.name);
    EXPECT_EQ(accessible.role(), e.role);
    EXPECT_EQ(accessible.text(QAccessible::Description), e.description);
    const QAccessible::State state = accessible.state();
    // The two flags are separate bits in Qt's state, so each is checked: a control could otherwise
    // claim to be both or neither. Buttons, tables, plain lists and address groups are kNone and
    // have no input state to check.
    switch (e.input) {
      case Input::kReadOnly:
        // A screen reader says "read only" of a text that is not editable.
        EXPECT_TRUE(state.readOnly);
        EXPECT_FALSE(state.editable);
        break;
      case Input::kEditable:
        EXPECT_FALSE(state.readOnly);
        EXPECT_TRUE(state.editable);
        break;
      case Input::kNone:
        break;
    }
  }
}

// What is named is still read as before: a list's choice, a read-only field's text, an
// address field as its part of the address.
TEST_F(AccessibleNamesTest, NamedControlsStillTellTheirContent) {
  Start();
  timers.Advance(1000);
  QComboBox& wwan1 = Combo(config_tab1::kWwan1Choice, 0);
  // Choosing the second entry must change the value that is read out and leave the name as the
  // label's.
  wwan1.setCurrentIndex(1);
  QAccessibleInterface& list = Interface(wwan1);
  EXPECT_EQ(list.text(QAccessible::Name), "WWAN1(CN19)");
  EXPECT_EQ(list.text(QAccessible::Value), wwan1.itemText(1));
  EXPECT_FALSE(list.state().expanded);
  // Stops the test if the list lacks either of the two children used below. Child 1 must carry the
  // same name as the list itself.
  ASSERT_EQ(list.childCount(), 2);
  EXPECT_EQ(list.child(1)->text(QAccessible::Name), "WWAN1(CN19)");
  wwan1.showPopup();
  // The expanded state must follow the popup, so it is checked before and after opening.
  EXPECT_TRUE(list.state().expanded);
  // A child must be found again at the index it was fetched from, here while the popup is open.
  EXPECT_EQ(list.indexOfChild(list.child(0)), 0);
  wwan1.hidePopup();

  auto& mcu = Control<QLineEdit>(config_tab1::kMcuVersion, 0);
  QAccessibleInterface& field = Interface(mcu);
  QAccessibleTextInterface* text = field.textInterface();
  ASSERT_NE(text, nullptr);
  // The text must have a second character, as its rectangle is compared with that of the first
  // below.
  ASSERT_GE(mcu.text().size(), 2);
  EXPECT_EQ(field.text(QAccessible::Value), mcu.text());
  EXPECT_EQ(text->characterCount(), mcu.text().size());
  // The interface takes a start and an end that is not included, mid() a start and a length. Both
  // mean characters 1 and 2, so "PX318M07" would give "X3".
  EXPECT_EQ(text->text(1, 3), mcu.text().mid(1, 2));
  const QRect first = text->characterRect(0);
  const QRect second = text->characterRect(1);
  // Characters must adjoin without gap or overlap. QRect::right() is the last pixel inside, left +
  // width - 1: a rectangle from 10 with width 7 ends at 16, and the next starts at 17.
  EXPECT_EQ(second.left(), first.right() + 1);
  // Character rectangles are in screen coordinates, so the field's own must be mapped to the
  // screen before the two are compared.
  EXPECT_TRUE(QRect(mcu.mapToGlobal(QPoint(0, 0)), mcu.size()).contains(first));
  // The way back from a point to a character must agree with the way there.
  EXPECT_EQ(text->offsetAtPoint(second.center()), 1);
  // The first argument is the number of the selection, the others its start and its end, which is
  // not included.
  text->setSelection(0, 1, 3);
  // Starting at -1 makes the check fail if selection() leaves its outputs untouched.
  int start = -1;
  int end = -1;
  text->selection(0, &start, &end);
  EXPECT_EQ(std::pair(start, end), std::pair(1, 3));

  SelectTab(4);
  auto& address = Control<IpAddressControl>(config_tab5::kDns1Entry, 4);
  for (int part = 0; part < IpAddressControl::kFieldCount; ++part) {
    // Field() counts from 0 and the spoken part from 1, so Field(0) is "part 1 of 4".
    EXPECT_EQ(Interface(address.Field(part)).text(QAccessible::Name),
              QStringLiteral("WWAN DNS1, value to set, part %1 of 4").arg(part + 1));
  }
}

// Every field, list, address and button of every page has a name, and no two that show at
// once are announced alike.
TEST_F(AccessibleNamesTest, EveryControlOfEveryPageHasANameThatTellsItApart) {
  Start();
  for (int page = 0; page < dialog->PageCount(); ++page) {
    SelectTab(page);
    SCOPED_TRACE(testing::Message() << "page " << page);
    // Made anew for each page, as only controls that show together must differ. The key is what is
    // announced: name, role and description. Two "Set" buttons on the first page are told apart by
    // their group frames, "WWAN" and "GPS".
    std::map<std::tuple<QString, int, QString>, QString> seen;
    // Direct children only, so the inner parts of an address field or a list are not taken for
    // controls of the page.
    for (QWidget* widget : dialog->Page(page).findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      // Widgets without an object name are passed over, and so are hidden ones. The battery page
      // needs the latter, because its alarm text and its status field have the same name and role
      // and take each other's place.
      if (widget->objectName().isEmpty() || !widget->isVisibleTo(&dialog->Page(page))) continue;
      const QAccessibleInterface& accessible = Interface(*widget);
      const QString name = accessible.text(QAccessible::Name);
      EXPECT_FALSE(name.isEmpty()) << "control " << widget->objectName().toStdString();
      const auto key = std::tuple(name, static_cast<int>(accessible.role()),
                                  accessible.text(QAccessible::Description));
      // emplace() does not overwrite an existing entry. On a clash existing points to the control
      // that came first, so the message can name both.
      const auto [existing, added] = seen.emplace(key, widget->objectName());
      EXPECT_TRUE(added) << "controls " << existing->second.toStdString() << " and "
                         << widget->objectName().toStdString() << " are both "
                         << name.toStdString();
    }
  }
}

}  // namespace
}  // namespace kmr4150::test
