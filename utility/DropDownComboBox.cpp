#include "DropDownComboBox.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>

namespace kmr4150 {

DropDownComboBox::DropDownComboBox(QWidget* parent) : QComboBox(parent) {
  // setEditable(true) would build the dropped list at once; a line edit of our own does not.
  auto* field = new QLineEdit(this);
  field->setPalette(palette());
  setLineEdit(field);
  // The completer Qt adds would hold a model of its own per box.
  delete completer();
  setInsertPolicy(QComboBox::NoInsert);
}

void DropDownComboBox::showPopup() {
  // As setEditable(true) sets it for the dropped list of an editable box.
  view()->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  QComboBox::showPopup();
}

}  // namespace kmr4150
