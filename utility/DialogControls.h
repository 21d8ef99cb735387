#pragma once

#include <QFont>
#include <QString>
#include <map>

#include "DialogTemplate.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace kmr4150 {

class IpAddressControl;
class TabControl;

// The widget class that each kind of control is built as.
template <ControlKind Kind>
struct WidgetOf;
template <>
struct WidgetOf<ControlKind::kPushButton> {
  using Type = QPushButton;
};
template <>
struct WidgetOf<ControlKind::kDefPushButton> {
  using Type = QPushButton;
};
template <>
struct WidgetOf<ControlKind::kEdit> {
  using Type = QLineEdit;
};
template <>
struct WidgetOf<ControlKind::kReadOnlyEdit> {
  using Type = QLineEdit;
};
template <>
struct WidgetOf<ControlKind::kComboBox> {
  using Type = QComboBox;
};
template <>
struct WidgetOf<ControlKind::kTabControl> {
  using Type = TabControl;
};
template <>
struct WidgetOf<ControlKind::kReadOnlyEditCentered> {
  using Type = QLineEdit;
};
template <>
struct WidgetOf<ControlKind::kIpAddress> {
  using Type = IpAddressControl;
};
template <>
struct WidgetOf<ControlKind::kMultiLineEdit> {
  using Type = QPlainTextEdit;
};
template <>
struct WidgetOf<ControlKind::kReadOnlyMultiLineEdit> {
  using Type = QPlainTextEdit;
};
template <>
struct WidgetOf<ControlKind::kProgressBar> {
  using Type = QProgressBar;
};
template <>
struct WidgetOf<ControlKind::kListBox> {
  using Type = QListWidget;
};
template <>
struct WidgetOf<ControlKind::kReportListView> {
  using Type = QTreeWidget;
};

// The controls of one dialog window, created from its template and reachable by id.
class DialogControls {
 public:
  // The dialog font: the template's 8-point face, mapped to the system's sans-serif.
  static QFont DialogFont();

  // Creates every control of the template as a child of host and sizes host to the
  // template's size. Controls are laid out in the units of host's font.
  void Build(const DialogTemplate& dialogTemplate, QWidget& host);
  // Creates the controls only, for a window sized from its template before its controls
  // were needed: its size stays as it is.
  void BuildControls(const DialogTemplate& dialogTemplate, QWidget& host);

  // A control by its typed id, as the widget class of its kind. The id must be the
  // template's: Build made the widget from the same kind.
  template <ControlKind Kind>
  typename WidgetOf<Kind>::Type& operator[](ControlId<Kind> id) const {
    return *static_cast<typename WidgetOf<Kind>::Type*>(Existing(id.value));
  }

  // Any control by its numeric id, or nullptr.
  QWidget* Item(int id) const;

  // The text a control shows, whatever its kind; and setting it (edit boxes show their start).
  void SetText(int id, const QString& text) const;
  template <ControlKind Kind>
  void SetText(ControlId<Kind> id, const QString& text) const {
    SetText(id.value, text);
  }
  QString Text(int id) const;
  template <ControlKind Kind>
  QString Text(ControlId<Kind> id) const {
    return Text(id.value);
  }

 private:
  // The control under id; ends the program when there is none, a fault in the code.
  QWidget* Existing(int id) const;

  std::map<int, QWidget*> items_;
};

}  // namespace kmr4150
