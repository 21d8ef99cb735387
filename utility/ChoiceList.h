#pragma once

#include <QStringList>

class QComboBox;

namespace kmr4150 {

// The recurring two-item list: index 0 off, index 1 on.
QStringList DisableEnableItems();

// Fills a choice list once: emptied, then each item inserted at its explicit index so the
// list keeps the given order, then the initial choice selected.
void FillChoiceList(QComboBox& combo, const QStringList& items, int initialIndex);

// The selected index as a command passes it: -1 without a selection, and -1 once the user
// has typed over the field so that it names no item.
int SelectedIndex(const QComboBox& combo);

}  // namespace kmr4150
