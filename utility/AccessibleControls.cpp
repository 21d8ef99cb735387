#include "AccessibleControls.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>

#include "DropDownComboBox.h"
#include "IpAddressControl.h"

namespace kmr4150 {
namespace {

// A combo box as Qt presents one, but named by its accessible name: its children are its
// dropped list and its field, its value the text it shows.
class AccessibleComboBox final : public QAccessibleWidget {
 public:
  explicit AccessibleComboBox(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return Combo().currentText();
    return QAccessibleWidget::text(kind);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = DroppedList() != nullptr && DroppedList()->isVisible();
    state.editable = Combo().isEditable();
    return state;
  }

  // The dropped list first, as Qt has it; asking for it builds it, as with Qt's own.
  int childCount() const override { return Combo().lineEdit() != nullptr ? 2 : 1; }
  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(Combo().view());
    if (index == 1 && Combo().lineEdit() != nullptr)
      return QAccessible::queryAccessibleInterface(Combo().lineEdit());
    return nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    if (child->object() == DroppedList()) return 0;
    if (child->object() != nullptr && child->object() == Combo().lineEdit()) return 1;
    return -1;
  }

  // Pressing the box, or asking for its menu, drops or closes its list.
  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
  void doAction(const QString& action) override {
    if (action != showMenuAction() && action != pressAction()) return;
    if (DroppedList() != nullptr && DroppedList()->isVisible()) {
      Combo().hidePopup();
    } else {
      Combo().showPopup();
    }
  }

 private:
  QComboBox& Combo() const { return *static_cast<QComboBox*>(widget()); }
  // The dropped list if it was built: presenting the box does not build it.
  QAbstractItemView* DroppedList() const { return Combo().findChild<QAbstractItemView*>(); }
};

// A line edit that only the program writes, as Qt presents an edit box but read-only and
// not editable: a screen reader announces a field as read-only only when it is not editable.
class AccessibleReadOnlyField final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit AccessibleReadOnlyField(QLineEdit* field)
      : QAccessibleWidget(field, QAccessible::EditableText) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return Field().text();
    return QAccessibleWidget::text(kind);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.editable = false;
    state.selectableText = true;
    return state;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !Field().hasSelectedText()) return;
    *startOffset = Field().selectionStart();
    *endOffset = Field().selectionEnd();
  }
  int selectionCount() const override { return Field().hasSelectedText() ? 1 : 0; }
  void addSelection(int startOffset, int endOffset) override {
    setSelection(0, startOffset, endOffset);
  }
  void removeSelection(int selectionIndex) override {
    if (selectionIndex == 0) Field().deselect();
  }
  void setSelection(int selectionIndex, int startOffset, int endOffset) override {
    if (selectionIndex == 0) Field().setSelection(startOffset, endOffset - startOffset);
  }
  int cursorPosition() const override { return Field().cursorPosition(); }
  void setCursorPosition(int position) override { Field().setCursorPosition(position); }
  QString text(int startOffset, int endOffset) const override {
    return Field().text().mid(startOffset, endOffset - startOffset);
  }
  int characterCount() const override { return static_cast<int>(Field().text().size()); }
  // Where the field draws the character, its text scrolled to the start as the program leaves it.
  QRect characterRect(int offset) const override {
    const QString text = Field().text();
    if (offset < 0 || offset >= text.size()) return {};
    const QFontMetrics metrics(Field().font());
    const QRect contents = Field().contentsRect().marginsRemoved(Field().textMargins());
    const int textLeft = (Field().alignment() & Qt::AlignHCenter) != 0
                             ? contents.center().x() - metrics.horizontalAdvance(text) / 2
                             : contents.left() + kTextIndent;
    const QRect local(textLeft + metrics.horizontalAdvance(text.left(offset)),
                      contents.center().y() - metrics.height() / 2,
                      metrics.horizontalAdvance(text.at(offset)), metrics.height());
    return {Field().mapToGlobal(local.topLeft()), local.size()};
  }
  int offsetAtPoint(const QPoint& point) const override {
    return Field().cursorPositionAt(Field().mapFromGlobal(point));
  }
  void scrollToSubstring(int startIndex, int) override { Field().setCursorPosition(startIndex); }
  QString attributes(int, int* startOffset, int* endOffset) const override {
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
  }

 private:
  // The space a line edit leaves left of its text.
  static constexpr int kTextIndent = 2;

  QLineEdit& Field() const { return *static_cast<QLineEdit*>(widget()); }
};

QAccessibleInterface* CreateInterface(const QString& className, QObject* object) {
  if (className == QLatin1String("QLineEdit") && static_cast<QLineEdit*>(object)->isReadOnly())
    return new AccessibleReadOnlyField(static_cast<QLineEdit*>(object));
  if (className == QLatin1String(DropDownComboBox::staticMetaObject.className()))
    return new AccessibleComboBox(static_cast<QComboBox*>(object));
  if (className == QLatin1String(IpAddressControl::staticMetaObject.className()))
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
  return nullptr;
}

}  // namespace

void InstallAccessibleControls() {
  static const bool installed = [] {
    QAccessible::installFactory(CreateInterface);
    return true;
  }();
  (void)installed;
}

}  // namespace kmr4150
