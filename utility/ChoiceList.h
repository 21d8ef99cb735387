#pragma once

#include <QStringList>
#include <cstdint>

#include "DialogTemplate.h"
#include "Setting.h"

class QComboBox;

namespace kmr4150 {

// The recurring two-item list: index 0 off, index 1 on.
QStringList DisableEnableItems();

// A setting's list as the catalogue gives it.
QStringList ChoiceItems(const settings::Setting& setting);

// Fills a choice list once: emptied, then each item inserted at its explicit index so the
// list keeps the given order, then the initial choice selected.
void FillChoiceList(QComboBox& combo, const QStringList& items, int initialIndex);
// The same with a setting's items and initial choice.
void FillChoiceList(QComboBox& combo, const settings::Setting& setting);

// The selected index as a command passes it: -1 without a selection, and -1 once the user
// has typed over the field so that it names no item.
int SelectedIndex(const QComboBox& combo);

// What a command sends to the device for the selection in a list filled from setting.
std::int32_t SelectedCode(const QComboBox& combo, const settings::Setting& setting);

// A page's choice list and the catalogue setting it lists: each page keeps a table of these,
// which fills its lists and maps their selections.
struct ChoiceListSource {
  ComboId combo;
  const settings::Setting* setting;
};

// The setting behind combo in a page's table; the combo must be in it.
const settings::Setting& SettingOf(std::span<const ChoiceListSource> lists, ComboId combo);

}  // namespace kmr4150
