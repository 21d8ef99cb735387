#pragma once

#include <QString>
#include <vector>

#include "DialogTemplate.h"

namespace kmr4150 {

// What assistive technology calls a control of a template, read from the template itself.
struct ControlName {
  QString name;         // empty where the control names itself (a button by its text)
  QString description;  // the title of the group frame around it, if any
};

// The names of a template's controls, in the template's order. A control the template
// names itself has that name; a button is named by its text; a label names the controls to
// its right on its row, up to the next label or button, unless it names the control below
// it. A field the user types a value into, beside a read-only field of the same name, is
// that name's value to set.
std::vector<ControlName> ControlNames(const DialogTemplate& dialogTemplate);

}  // namespace kmr4150
