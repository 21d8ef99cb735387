#pragma once

#include <QComboBox>

namespace kmr4150 {

// An editable combo box whose dropped list is built when it first drops rather than with the
// box: a page holds many combo boxes, and most are never opened. What is typed stays as typed:
// the field does not complete it from the list.
class DropDownComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit DropDownComboBox(QWidget* parent = nullptr);

  void showPopup() override;
};

}  // namespace kmr4150
