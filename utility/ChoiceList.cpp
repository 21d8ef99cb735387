/*
 * Connects combo boxes with the settings they list. Items go from a setting into a combo box
 * through ChoiceItems and FillChoiceList; a selection comes back through SelectedIndex and becomes
 * a device code in SelectedCode.
 */
#include "ChoiceList.h"

#include <QComboBox>
#include <algorithm>

#include "Catalogue.h"
#include "DialogControls.h"

namespace kmr4150 {
namespace {

// The size is passed because a string_view need not end in a null character.
QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QStringList DisableEnableItems() {
  QStringList items;
  for (const settings::Choice& choice : settings::kDisableEnable) items << FromUtf8(choice.item);
  return items;
}

QStringList ChoiceItems(const settings::Setting& setting) {
  QStringList items;
  for (const std::string& item : settings::ListItems(setting)) items << FromUtf8(item);
  return items;
}

std::optional<QString> ChoiceItem(const settings::Setting& setting, std::int32_t code) {
  const settings::Choice* choice = settings::FindCode(setting, code);
  if (choice == nullptr) return std::nullopt;
  return FromUtf8(choice->item);
}

void FillChoiceList(QComboBox& combo, const QStringList& items, int initialIndex) {
  combo.clear();
  for (int index = 0; index < items.size(); ++index) combo.insertItem(index, items[index]);
  // Comes after the inserts, because Qt selects the first item put into an empty combo box by
  // itself.
  combo.setCurrentIndex(initialIndex);
}

void FillChoiceLists(const DialogControls& controls, std::span<const ChoiceListSource> lists) {
  for (const ChoiceListSource& list : lists) {
    FillChoiceList(controls[list.combo], ChoiceItems(*list.setting), list.setting->initialIndex);
  }
}

// In an editable box the current index can stay while the user types. With "Auto" selected, typing
// "Aut" gives -1, and typing another item's exact text gives that item's index.
int SelectedIndex(const QComboBox& combo) {
  const int index = combo.currentIndex();
  if (!combo.isEditable() || index < 0) return index;
  const QString typed = combo.currentText();
  // Tested before the search, so that of two items with the same text the selected one is kept.
  if (typed == combo.itemText(index)) return index;
  return combo.findText(typed, Qt::MatchExactly);
}

std::int32_t SelectedCode(const QComboBox& combo, const settings::Setting& setting) {
  // The index can be -1 here, and is passed on as it is.
  return settings::CodeForIndex(setting, SelectedIndex(combo));
}

std::int32_t SelectedCode(const DialogControls& controls, std::span<const ChoiceListSource> lists,
                          ComboId combo) {
  // The combo is among the lists: each page names its own.
  const auto list = std::ranges::find_if(
      lists, [combo](const ChoiceListSource& source) { return source.combo.value == combo.value; });
  return SelectedCode(controls[combo], *list->setting);
}

}  // namespace kmr4150
