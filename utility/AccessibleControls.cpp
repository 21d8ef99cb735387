#include "AccessibleControls.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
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

QAccessibleInterface* CreateInterface(const QString& className, QObject* object) {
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
