/*
 * Builds a dialog's widgets from its template and gives access to them by numeric id.
 * BuildControls places each entry with units taken from the host's font, has CreateControl make
 * the widget, gives it its accessible name and records it in items_; Build sizes the host as well.
 * Item looks a widget up in that map, and Text and SetText then find its class by qobject_cast.
 * The host needs its final font before building, since nothing here lays the controls out again.
 */
#include "DialogControls.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QWidget>

#include "AccessibleControls.h"
#include "ControlNames.h"
#include "DialogUnits.h"
#include "DropDownComboBox.h"
#include "GroupFrame.h"
#include "IpAddressControl.h"
#include "ReportListHeader.h"
#include "TabControl.h"

namespace kmr4150 {
namespace {

// The class made for a kind must be, or derive from, the WidgetOf type of that kind, because
// operator[] casts to it without a check. A new kind needs a case here, as widget is dereferenced
// after the switch.
QWidget* CreateControl(const DialogControl& control, QWidget& host, const DialogUnits& units) {
  const QString text = QString::fromUtf8(control.text ? control.text : "");
  QRect geometry = units.ToPixels(control.x, control.y, control.cx, control.cy);
  QWidget* widget = nullptr;
  switch (control.kind) {
    case ControlKind::kPushButton:
    case ControlKind::kDefPushButton: {
      auto* button = new QPushButton(text, &host);
      // An auto-default button in a QDialog becomes the default on taking focus; with that off,
      // Enter stays with the kDefPushButton.
      button->setAutoDefault(false);
      button->setDefault(control.kind == ControlKind::kDefPushButton);
      widget = button;
      break;
    }
    case ControlKind::kGroupBox:
      widget = new GroupFrame(text, &host);
      break;
    case ControlKind::kLabel:
    case ControlKind::kLabelRight: {
      auto* label = new QLabel(text, &host);
      label->setAlignment((control.kind == ControlKind::kLabel ? Qt::AlignLeft : Qt::AlignRight) |
                          Qt::AlignTop);
      widget = label;
      break;
    }
    case ControlKind::kIcon: {
      auto* label = new QLabel(&host);
      // The style's large icon size replaces the template's width and height; only the position is
      // kept. The pixmap is taken once, so a window icon set later does not reach this label.
      const int side = host.style()->pixelMetric(QStyle::PM_LargeIconSize);
      label->setPixmap(host.windowIcon().pixmap(side, side));
      geometry.setSize({side, side});
      widget = label;
      break;
    }
    case ControlKind::kEdit:
    case ControlKind::kReadOnlyEdit: {
      auto* edit = new QLineEdit(&host);
      edit->setReadOnly(control.kind == ControlKind::kReadOnlyEdit);
      edit->setText(text);
      widget = edit;
      break;
    }
    case ControlKind::kComboBox: {
      auto* combo = new DropDownComboBox(&host);
      // The template's height is that of the dropped list; the field itself is one line.
      const int fieldHeight = units.ToPixelsY(kComboFieldHeight);
      // Must come before setHeight below, while geometry still has the full height. With a font 16
      // pixels high, a template height of 60 is 120 pixels and the field 24, leaving 96 for the
      // list; at 18 pixels a row, that shows 5 rows. A height no larger than the field's still
      // gives one row.
      const int listHeight = geometry.height() - fieldHeight;
      const int itemHeight = QFontMetrics(host.font()).height() + 2;
      combo->setMaxVisibleItems(std::max(1, listHeight / itemHeight));
      geometry.setHeight(fieldHeight);
      widget = combo;
      break;
    }
    case ControlKind::kTabControl:
      widget = new TabControl(&host);
      break;
    case ControlKind::kReadOnlyEditCentered: {
      auto* edit = new QLineEdit(&host);
      edit->setReadOnly(true);
      edit->setAlignment(Qt::AlignHCenter);
      edit->setText(text);
      widget = edit;
      break;
    }
    case ControlKind::kIpAddress:
      widget = new IpAddressControl(&host);
      break;
    case ControlKind::kMultiLineEdit:
    case ControlKind::kReadOnlyMultiLineEdit: {
      auto* edit = new QPlainTextEdit(text, &host);
      edit->setReadOnly(control.kind == ControlKind::kReadOnlyMultiLineEdit);
      edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
      edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      // Tab would otherwise be typed into the text, and the keyboard could not move on from the
      // box with it.
      edit->setTabChangesFocus(true);
      widget = edit;
      break;
    }
    case ControlKind::kProgressBar: {
      auto* bar = new QProgressBar(&host);
      bar->setRange(0, 100);
      bar->setValue(0);
      bar->setTextVisible(false);
      widget = bar;
      break;
    }
    case ControlKind::kListBox: {
      auto* list = new QListWidget(&host);
      list->setSortingEnabled(false);
      // The view may then measure one item and use its size for the others, so items must share
      // one height.
      list->setUniformItemSizes(true);
      list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      widget = list;
      break;
    }
    case ControlKind::kReportListView: {
      // Rows in the order they are inserted, under left-aligned headers whose widths the
      // page sets; the last column does not stretch over the rest.
      auto* list = new QTreeWidget(&host);
      // Set before the header() calls below: they act on the current header, and a later
      // replacement would lose their settings.
      list->setHeader(new ReportListHeader(list));
      list->setRootIsDecorated(false);
      list->setItemsExpandable(false);
      list->setSortingEnabled(false);
      list->setUniformRowHeights(true);
      list->setAllColumnsShowFocus(true);
      list->header()->setSectionsMovable(false);
      list->header()->setStretchLastSection(false);
      list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      widget = list;
      break;
    }
  }
  // By now a combo box has its field's height and an icon its own size; other kinds keep the
  // template's rectangle.
  widget->setGeometry(geometry);
  return widget;
}

// An empty name or description is not set, so a button goes on being read by its text.
void Name(QWidget& widget, const ControlName& name) {
  if (!name.name.isEmpty()) {
    if (auto* address = qobject_cast<IpAddressControl*>(&widget)) {
      address->SetAccessibleName(name.name);
    } else {
      widget.setAccessibleName(name.name);
    }
    // A list's field is the list's own: reached inside it, it goes by the same name.
    if (auto* combo = qobject_cast<QComboBox*>(&widget); combo && combo->lineEdit())
      combo->lineEdit()->setAccessibleName(name.name);
  }
  if (!name.description.isEmpty()) widget.setAccessibleDescription(name.description);
}

}  // namespace

QFont DialogControls::DialogFont() {
  QFont font(QStringLiteral("MS Shell Dlg"), 8);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

void DialogControls::Build(const DialogTemplate& dialogTemplate, QWidget& host) {
  BuildControls(dialogTemplate, host);
  host.resize(DialogUnits(host.font()).ToPixels(dialogTemplate.cx, dialogTemplate.cy));
}

void DialogControls::BuildControls(const DialogTemplate& dialogTemplate, QWidget& host) {
  InstallAccessibleControls();
  const DialogUnits units(host.font());
  // Holds one entry per control in template order, so one index serves both lists.
  const std::vector<ControlName> names = ControlNames(dialogTemplate);
  for (std::size_t index = 0; index < dialogTemplate.controls.size(); ++index) {
    const DialogControl& control = dialogTemplate.controls[index];
    QWidget* widget = CreateControl(control, host, units);
    Name(*widget, names[index]);
    // Statics without an id share kUnnamedControl and would overwrite one another in the map. They
    // still live as children of host. Were an id used twice, the map would keep the later widget.
    if (control.id != kUnnamedControl) {
      widget->setObjectName(QString::number(control.id));
      items_[control.id] = widget;
    }
  }
}

QWidget* DialogControls::Item(int id) const {
  const auto found = items_.find(id);
  return found == items_.end() ? nullptr : found->second;
}

// For an unknown id item is null, every cast yields null and nothing happens.
void DialogControls::SetText(int id, const QString& text) const {
  QWidget* item = Item(id);
  if (auto* edit = qobject_cast<QLineEdit*>(item)) {
    edit->setText(text);
    // setText leaves the cursor at the end, which would scroll a long text to its tail.
    edit->setCursorPosition(0);
  } else if (auto* label = qobject_cast<QLabel*>(item)) {
    label->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(item)) {
    button->setText(text);
  } else if (auto* group = qobject_cast<GroupFrame*>(item)) {
    group->SetTitle(text);
  } else if (auto* multiLine = qobject_cast<QPlainTextEdit*>(item)) {
    multiLine->setPlainText(text);
  }
}

QString DialogControls::Text(int id) const {
  QWidget* item = Item(id);
  if (auto* edit = qobject_cast<QLineEdit*>(item)) return edit->text();
  if (auto* label = qobject_cast<QLabel*>(item)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(item)) return button->text();
  // This is what the edit field holds, typed text included, so it need not be an entry of the
  // list.
  if (auto* combo = qobject_cast<QComboBox*>(item)) return combo->currentText();
  if (auto* multiLine = qobject_cast<QPlainTextEdit*>(item)) return multiLine->toPlainText();
  if (auto* address = qobject_cast<IpAddressControl*>(item)) return address->Text();
  if (auto* group = qobject_cast<GroupFrame*>(item)) return group->Title();
  return {};
}

QWidget* DialogControls::Existing(int id) const {
  QWidget* item = Item(id);
  // qFatal does not return, so operator[] can dereference the result without a null check.
  if (item == nullptr) qFatal("dialog control %d does not exist", id);
  return item;
}

}  // namespace kmr4150
