#pragma once

#include <QStringList>
#include <cstdint>
#include <optional>
#include <span>

#include "DialogTemplate.h"
#include "Setting.h"

class QComboBox;

namespace kmr4150 {

class DialogControls;

// One choice list of a page: its combo box and the catalogue setting it lists. The setting
// gives the items, the initial choice and what a command sends for a selection, so a list is
// written once for the pages and kmr4150-settings.
struct ChoiceListSource {
  ComboId combo;
  const settings::Setting* setting;
};

// The recurring two-item list: index 0 off, index 1 on.
QStringList DisableEnableItems();

// A setting's items, in order.
QStringList ChoiceItems(const settings::Setting& setting);
// The item that stands for a device code, if one does.
std::optional<QString> ChoiceItem(const settings::Setting& setting, std::int32_t code);

// Fills a choice list once: emptied, then each item inserted at its explicit index so the
// list keeps the given order, then the initial choice selected.
void FillChoiceList(QComboBox& combo, const QStringList& items, int initialIndex);
// Fills a page's choice lists, in the order given.
void FillChoiceLists(const DialogControls& controls, std::span<const ChoiceListSource> lists);

// The selected index as a command passes it: -1 without a selection, and -1 once the user
// has typed over the field so that it names no item.
int SelectedIndex(const QComboBox& combo);

// What a command sends to the device for the selection in a list filled from setting: the
// index, or the value the setting maps it to.
std::int32_t SelectedCode(const QComboBox& combo, const settings::Setting& setting);

// What a command sends for the selection in combo, one of a page's lists.
std::int32_t SelectedCode(const DialogControls& controls, std::span<const ChoiceListSource> lists,
                          ComboId combo);

}  // namespace kmr4150
