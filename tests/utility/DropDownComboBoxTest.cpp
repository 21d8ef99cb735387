#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>

#include "ChoiceList.h"
#include "DropDownComboBox.h"

namespace kmr4150 {
namespace {

// Typed text stays as typed: a field that completed "Enab" to "Enable" would choose an item
// the user did not name.
TEST(DropDownComboBoxTest, KeepsTypedTextAsTyped) {
  DropDownComboBox combo;
  FillChoiceList(combo, DisableEnableItems(), 0);
  combo.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
  combo.lineEdit()->clear();
  QTest::keyClicks(combo.lineEdit(), "Enab");
  EXPECT_EQ(combo.currentText(), "Enab");
  EXPECT_EQ(SelectedIndex(combo), -1);
}

TEST(DropDownComboBoxTest, DropsItsListWhenAskedWithEveryItem) {
  DropDownComboBox combo;
  FillChoiceList(combo, {"Zulu", "Alpha", "Mike"}, 1);
  combo.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
  combo.showPopup();
  QAbstractItemView& list = *combo.view();
  EXPECT_TRUE(list.isVisible());
  EXPECT_EQ(list.verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
  ASSERT_EQ(list.model()->rowCount(), 3);
  EXPECT_EQ(list.model()->index(0, 0).data().toString(), "Zulu");
  EXPECT_EQ(list.currentIndex().row(), 1);
  combo.hidePopup();
  EXPECT_FALSE(list.isVisible());
}

}  // namespace
}  // namespace kmr4150
