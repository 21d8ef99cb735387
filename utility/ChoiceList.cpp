#include "ChoiceList.h"

#include <QComboBox>
#include <algorithm>

#include "Catalogue.h"

namespace kmr4150 {

QStringList DisableEnableItems() {
  QStringList items;
  for (const settings::Choice& choice : settings::kDisableEnable) {
    items << QString::fromUtf8(choice.item.data(), static_cast<qsizetype>(choice.item.size()));
  }
  return items;
}

QStringList ChoiceItems(const settings::Setting& setting) {
  QStringList items;
  for (const std::string& item : settings::ListItems(setting)) {
    items << QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size()));
  }
  return items;
}

void FillChoiceList(QComboBox& combo, const QStringList& items, int initialIndex) {
  combo.clear();
  for (int index = 0; index < items.size(); ++index) combo.insertItem(index, items[index]);
  combo.setCurrentIndex(initialIndex);
}

void FillChoiceList(QComboBox& combo, const settings::Setting& setting) {
  FillChoiceList(combo, ChoiceItems(setting), setting.initialIndex);
}

int SelectedIndex(const QComboBox& combo) {
  const int index = combo.currentIndex();
  if (!combo.isEditable() || index < 0) return index;
  const QString typed = combo.currentText();
  if (typed == combo.itemText(index)) return index;
  return combo.findText(typed, Qt::MatchExactly);
}

const settings::Setting& SettingOf(std::span<const ChoiceListSource> lists, ComboId combo) {
  const auto list = std::ranges::find_if(
      lists, [combo](const ChoiceListSource& source) { return source.combo.value == combo.value; });
  return *list->setting;
}

std::int32_t SelectedCode(const QComboBox& combo, const settings::Setting& setting) {
  return settings::CodeForIndex(setting, SelectedIndex(combo));
}

}  // namespace kmr4150
