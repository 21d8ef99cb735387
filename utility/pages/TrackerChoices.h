#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <span>

// The "Tracker" page's choice lists and the device values they stand for, one table per
// list: "Set" sends the value of the selected item, the read-back shows the text of the item
// whose value the device reports.
namespace kmr4150::tracker_choices {

struct Choice {
  const char* text;  // UTF-8
  std::int32_t value;
};

struct ChoiceTable {
  std::span<const Choice> items;  // in list order
  int initialIndex;
  // Sent when the list has no selection (the index -1 itself where a list sends its index).
  std::int32_t noSelectionValue;
};

extern const ChoiceTable kPhoneSlots;          // slot index
extern const ChoiceTable kTrackerSwitch;       // 0 off, 1 on
extern const ChoiceTable kTrackerModes;        // 0 event, 1 continuous and event
extern const ChoiceTable kActivationTimes;     // seconds
extern const ChoiceTable kSendPeriods;         // seconds
extern const ChoiceTable kAccelerationForces;  // 16 per g, the last held at 255
extern const ChoiceTable kTiltAngles;          // 256 times the sine, rounded
extern const ChoiceTable kSmsSwitch;           // 0 off, 1 on
extern const ChoiceTable kSmsCodingTypes;      // 0 ASCII, 1 Unicode

// The coding type values of kSmsCodingTypes.
inline constexpr std::int32_t kAsciiCoding = 0;
inline constexpr std::int32_t kUnicodeCoding = 1;

QStringList Texts(const ChoiceTable& table);
// The value sent for the item at index, or the table's value for no selection.
std::int32_t ValueOf(const ChoiceTable& table, int index);
// The text of the first item with value, if there is one.
std::optional<QString> TextOf(const ChoiceTable& table, std::int32_t value);

}  // namespace kmr4150::tracker_choices
