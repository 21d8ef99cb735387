/*
 * Fills editable combo boxes through FillChoiceList and checks how SelectedIndex reads them back.
 */
#include <gtest/gtest.h>

#include <QComboBox>

#include "ChoiceList.h"

namespace kmr4150 {
namespace {

TEST(ChoiceListTest, KeepsTheGivenOrderAndInitialChoiceEvenInASortingList) {
  QComboBox combo;
  combo.setEditable(true);
  // Must be gone after the fill, which the count of 3 shows.
  combo.addItem("stale");
  FillChoiceList(combo, {"Zulu", "Alpha", "Mike"}, 2);
  ASSERT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.itemText(0), "Zulu");
  EXPECT_EQ(combo.itemText(1), "Alpha");
  EXPECT_EQ(combo.itemText(2), "Mike");
  EXPECT_EQ(SelectedIndex(combo), 2);
}

TEST(ChoiceListTest, SelectedIndexIsMinusOneWhenNothingOrNoItemIsNamed) {
  QComboBox combo;
  combo.setEditable(true);
  FillChoiceList(combo, DisableEnableItems(), 1);

  // Only part of "Enable", the item selected so far, so the typed text decides and a prefix does
  // not match.
  combo.setEditText("Enab");
  EXPECT_EQ(SelectedIndex(combo), -1);
  combo.setEditText("Disable");
  EXPECT_EQ(SelectedIndex(combo), 0);
  combo.setCurrentIndex(-1);
  EXPECT_EQ(SelectedIndex(combo), -1);
}

}  // namespace
}  // namespace kmr4150
