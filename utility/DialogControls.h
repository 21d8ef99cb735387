#pragma once

#include <QFont>
#include <QString>
#include <map>

#include "DialogTemplate.h"

class QComboBox;
class QWidget;

namespace kmr4150 {

class TabControl;

// The controls of one dialog window, created from its template and reachable by id.
class DialogControls {
 public:
  // The dialog font: the template's 8-point face, mapped to the system's sans-serif.
  static QFont DialogFont();

  // Creates every control of the template as a child of host and sizes host to the
  // template's size. Controls are laid out in the units of host's font.
  void Build(const DialogTemplate& dialogTemplate, QWidget& host);

  QWidget* Item(int id) const;
  template <class Widget>
  Widget* ItemAs(int id) const {
    return qobject_cast<Widget*>(Item(id));
  }

  void SetText(int id, const QString& text) const;
  QString Text(int id) const;
  QComboBox* Combo(int id) const;

 private:
  std::map<int, QWidget*> items_;
};

}  // namespace kmr4150
