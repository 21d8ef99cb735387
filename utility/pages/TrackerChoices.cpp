/*
 * Holds the choice tables and the lookups between a list position, its text and its device value.
 * Texts gives the items in table order, so a position in a list filled from it fits ValueOf for
 * the same table; TextOf goes the other way, from a reported value to the text.
 */
#include "TrackerChoices.h"

namespace kmr4150::tracker_choices {
namespace {

constexpr Choice kPhoneSlotItems[] = {{"01", 0}, {"02", 1}, {"03", 2}, {"04", 3}, {"05", 4},
                                      {"06", 5}, {"07", 6}, {"08", 7}, {"09", 8}, {"10", 9}};
constexpr Choice kSwitchItems[] = {{"Disable", 0}, {"Enable", 1}};
constexpr Choice kTrackerModeItems[] = {{"Event", 0}, {"Continuous + Event", 1}};
constexpr Choice kActivationTimeItems[] = {{"1 min", 60},  {"2 min", 120}, {"3 min", 180},
                                           {"5 min", 300}, {"7 min", 420}, {"10 min", 600}};
constexpr Choice kSendPeriodItems[] = {{"1 min", 60},      {"10 min", 600},    {"60 min", 3600},
                                       {"180 min", 10800}, {"360 min", 21600}, {"720 min", 43200}};
// At 16 per g, 12 g gives 192; 16 g would give 256 and is held at 255.
constexpr Choice kAccelerationForceItems[] = {
    {"4 g", 64}, {"8 g", 128}, {"12 g", 192}, {"16 g", 255}};
// For 40°, 256 times the sine is 164.6, which rounds to 165.
constexpr Choice kTiltAngleItems[] = {{"30°", 128}, {"40°", 165}, {"50°", 196}, {"60°", 222}};
constexpr Choice kSmsCodingTypeItems[] = {{"ASCII", kAsciiCoding}, {"Unicode", kUnicodeCoding}};

constexpr std::int32_t kNoIndex = -1;

}  // namespace

// Const objects at namespace scope have internal linkage by default; the header's extern
// declarations make these tables visible to other files.
const ChoiceTable kPhoneSlots{kPhoneSlotItems, 0, kNoIndex};
const ChoiceTable kTrackerSwitch{kSwitchItems, 0, kNoIndex};
const ChoiceTable kTrackerModes{kTrackerModeItems, 0, kNoIndex};
// The two time lists differ without a selection: a minute, and a second.
const ChoiceTable kActivationTimes{kActivationTimeItems, 0, 60};
const ChoiceTable kSendPeriods{kSendPeriodItems, 0, 1};
// Starts on the second item, 8 g, yet without a selection sends 64, the value of 4 g.
const ChoiceTable kAccelerationForces{kAccelerationForceItems, 1, 64};
const ChoiceTable kTiltAngles{kTiltAngleItems, 0, 128};
const ChoiceTable kSmsSwitch{kSwitchItems, 0, kNoIndex};
const ChoiceTable kSmsCodingTypes{kSmsCodingTypeItems, 0, kNoIndex};

QStringList Texts(const ChoiceTable& table) {
  QStringList texts;
  for (const Choice& choice : table.items) texts << QString::fromUtf8(choice.text);
  return texts;
}

std::int32_t ValueOf(const ChoiceTable& table, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= table.items.size()) {
    return table.noSelectionValue;
  }
  return table.items[static_cast<std::size_t>(index)].value;
}

std::optional<QString> TextOf(const ChoiceTable& table, std::int32_t value) {
  // A value outside the table has no text: 90 in kActivationTimes gives nullopt.
  for (const Choice& choice : table.items) {
    if (choice.value == value) return QString::fromUtf8(choice.text);
  }
  return std::nullopt;
}

}  // namespace kmr4150::tracker_choices
