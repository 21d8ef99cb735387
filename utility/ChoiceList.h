#pragma once

#include <QStringList>
#include <span>

#include "DialogTemplate.h"

class QComboBox;

namespace kmr4150 {

class DialogControls;

// One choice list of a page: its combo box, its items in order and the initial choice.
struct ChoiceListFill {
  ComboId combo;
  QStringList items;
  int initialIndex;
};

// The recurring two-item list: index 0 off, index 1 on.
QStringList DisableEnableItems();

// Fills a choice list once: emptied, then each item inserted at its explicit index so the
// list keeps the given order, then the initial choice selected.
void FillChoiceList(QComboBox& combo, const QStringList& items, int initialIndex);
// Fills a page's choice lists, in the order given.
void FillChoiceLists(const DialogControls& controls, std::span<const ChoiceListFill> lists);

// The selected index as a command passes it: -1 without a selection, and -1 once the user
// has typed over the field so that it names no item.
int SelectedIndex(const QComboBox& combo);

}  // namespace kmr4150
