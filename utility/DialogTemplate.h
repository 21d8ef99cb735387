#pragma once

#include <span>

// A dialog described as data, the way a resource script describes it: every control
// has an id, a kind, a rectangle in dialog units and a text. DialogControls turns a
// template into widgets sized from the dialog font's own metrics.
namespace kmr4150 {

enum class ControlKind {
  kPushButton,
  kDefPushButton,
  kGroupBox,
  kLabel,         // static text, left-aligned
  kLabelRight,    // static text, right-aligned
  kIcon,          // static picture showing the program icon
  kEdit,          // single-line edit box with border
  kReadOnlyEdit,  // single-line edit box with border that only the program writes
  kComboBox,      // drop-down combo box with an edit field; the height is the dropped list's
  kTabControl,
  kReadOnlyEditCentered,   // read-only edit box that centres its text
  kIpAddress,              // four fields 0 to 255 of a dotted address
  kMultiLineEdit,          // edit box with border whose text wraps at its width
  kReadOnlyMultiLineEdit,  // the same, that only the program writes
  kProgressBar,            // progress bar with border, 0 to 100
  kListBox,  // list box with border and vertical scroll bar; lines stay where the program puts them
  kReportListView,  // list view in report style with border: rows of columns, never sorted
};

// A control id that carries its control's kind, so that a template entry and the code that
// uses the control cannot disagree on what the control is.
template <ControlKind Kind>
struct ControlId {
  int value;
};

using ButtonId = ControlId<ControlKind::kPushButton>;
using DefButtonId = ControlId<ControlKind::kDefPushButton>;
using EditId = ControlId<ControlKind::kEdit>;
using FieldId = ControlId<ControlKind::kReadOnlyEdit>;
using ComboId = ControlId<ControlKind::kComboBox>;
using TabControlId = ControlId<ControlKind::kTabControl>;
using CenteredFieldId = ControlId<ControlKind::kReadOnlyEditCentered>;
using IpAddressId = ControlId<ControlKind::kIpAddress>;
using MultiLineEditId = ControlId<ControlKind::kMultiLineEdit>;
using MultiLineFieldId = ControlId<ControlKind::kReadOnlyMultiLineEdit>;
using ProgressBarId = ControlId<ControlKind::kProgressBar>;
using ListBoxId = ControlId<ControlKind::kListBox>;
using ListViewId = ControlId<ControlKind::kReportListView>;

// Control id of statics that nothing refers to.
inline constexpr int kUnnamedControl = -1;

// Height of a combo box's closed field in dialog units, that of an edit box: a combo box's
// own height in its template is that of its dropped list.
inline constexpr int kComboFieldHeight = 12;

// What a static text names for assistive technology.
enum class LabelFor {
  kRowToRight,    // the controls to its right on its row, up to the next label or button
  kControlBelow,  // the control right under it, and nothing on its row
};

// A control's name for assistive technology, as its template gives it.
struct AccessibleName {
  const char* text;
};

struct DialogControl {
  // A control that the code refers to: its kind comes with its id. The template names it
  // itself where no label names it or where its text alone would not tell it from another.
  template <ControlKind Kind>
  constexpr DialogControl(ControlId<Kind> controlId, int left, int top, int width, int height,
                          const char* controlText = nullptr, AccessibleName name = {nullptr})
      : id(controlId.value),
        kind(Kind),
        x(left),
        y(top),
        cx(width),
        cy(height),
        text(controlText),
        accessibleName(name.text) {}
  template <ControlKind Kind>
  constexpr DialogControl(ControlId<Kind> controlId, int left, int top, int width, int height,
                          AccessibleName name)
      : DialogControl(controlId, left, top, width, height, nullptr, name) {}
  // A static that nothing refers to.
  constexpr DialogControl(ControlKind controlKind, int left, int top, int width, int height,
                          const char* controlText = nullptr,
                          LabelFor labels = LabelFor::kRowToRight)
      : id(kUnnamedControl),
        kind(controlKind),
        x(left),
        y(top),
        cx(width),
        cy(height),
        text(controlText),
        labelFor(labels) {}

  int id;
  ControlKind kind;
  int x, y, cx, cy;  // dialog units
  const char* text;
  const char* accessibleName = nullptr;       // its own name, over any label's
  LabelFor labelFor = LabelFor::kRowToRight;  // of a label: what it names
};

struct DialogTemplate {
  int id;
  const char* caption;  // nullptr for a child dialog without caption
  int cx, cy;           // dialog units
  std::span<const DialogControl> controls;
};

}  // namespace kmr4150
