#include "ChoiceList.h"

#include <QComboBox>

#include "DialogControls.h"

namespace kmr4150 {

QStringList DisableEnableItems() { return {QStringLiteral("Disable"), QStringLiteral("Enable")}; }

void FillChoiceList(QComboBox& combo, const QStringList& items, int initialIndex) {
  combo.clear();
  for (int index = 0; index < items.size(); ++index) combo.insertItem(index, items[index]);
  combo.setCurrentIndex(initialIndex);
}

void FillChoiceLists(const DialogControls& controls, std::span<const ChoiceListFill> lists) {
  for (const ChoiceListFill& list : lists) {
    FillChoiceList(controls[list.combo], list.items, list.initialIndex);
  }
}

int SelectedIndex(const QComboBox& combo) {
  const int index = combo.currentIndex();
  if (!combo.isEditable() || index < 0) return index;
  const QString typed = combo.currentText();
  if (typed == combo.itemText(index)) return index;
  return combo.findText(typed, Qt::MatchExactly);
}

}  // namespace kmr4150
