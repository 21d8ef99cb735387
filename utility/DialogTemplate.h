#pragma once

#include <span>

// A dialog described as data, the way a resource script describes it: every control
// has an id, a kind, a rectangle in dialog units and a text. DialogBuilder turns a
// template into widgets sized from the dialog font's own metrics.
namespace kmr4150 {

enum class ControlKind {
  PushButton,
  DefPushButton,
  GroupBox,
  Label,         // static text, left-aligned
  LabelRight,    // static text, right-aligned
  Icon,          // static picture showing the program icon
  Edit,          // single-line edit box with border
  ReadOnlyEdit,  // single-line edit box with border that only the program writes
  ComboBox,      // drop-down combo box with an edit field; the height is the dropped list's
  TabControl,
};

// Control id of statics that nothing refers to.
inline constexpr int kUnnamedControl = -1;

struct DialogControl {
  int id;
  ControlKind kind;
  int x, y, cx, cy;  // dialog units
  const char* text;
};

struct DialogTemplate {
  int id;
  const char* caption;  // nullptr for a child dialog without caption
  int cx, cy;           // dialog units
  std::span<const DialogControl> controls;
};

}  // namespace kmr4150
