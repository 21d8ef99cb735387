// The pages list what the settings catalogue lists: each page's table of lists names a
// catalogue setting for each of its combo boxes, and the combo box holds exactly that
// setting's items with its initial choice, so a list is written once for the pages and
// kmr4150-settings.
#include "UtilityFixture.h"
#include "pages/DialogConfigTab2.h"
#include "pages/DialogConfigTab3.h"
#include "pages/DialogConfigTab5.h"

namespace kmr4150::test {
namespace {

using CatalogueListsTest = UtilityFixture;

struct PageLists {
  int page;
  std::span<const ChoiceListSource> lists;
  int slotLists;  // lists that pick a slot rather than set a setting
};

const PageLists kPages[] = {
    {0, kConfigTab1Lists, 0},
    {1, kConfigTab2Lists, 0},
    {2, kConfigTab3Lists, 0},
    {4, kConfigTab5Lists, 1},
};

TEST_F(CatalogueListsTest, EveryPageListHoldsItsCatalogueItemsAndInitialChoice) {
  Start();
  for (const auto& [page, lists, slotLists] : kPages) {
    for (const auto& [combo, setting] : lists) {
      const QComboBox& box = Combo(combo.value, page);
      const QStringList items = Items(box);
      EXPECT_EQ(items, ChoiceItems(*setting)) << setting->key;
      EXPECT_FALSE(items.isEmpty()) << setting->key;
      EXPECT_EQ(box.currentIndex(), setting->initialIndex) << setting->key;
    }
  }
}

TEST_F(CatalogueListsTest, EveryComboOfAPageIsListedFromTheCatalogue) {
  Start();
  for (const auto& [page, lists, slotLists] : kPages) {
    Controls(page);  // a page builds its controls on first need
    int filled = 0;
    for (QComboBox* box : dialog->Page(page).findChildren<QComboBox*>()) {
      filled += box->count() > 0 ? 1 : 0;
    }
    EXPECT_EQ(filled, static_cast<int>(lists.size()) + slotLists) << "page " << page;
  }
  QStringList slotItems;
  for (const std::string& slot : settings::PhoneSlotItems())
    slotItems << QString::fromStdString(slot);
  EXPECT_EQ(Items(Combo(config_tab5::kPhoneSlotChoice.value, 4)), slotItems);
}

TEST_F(CatalogueListsTest, SetSendsTheCatalogueCodeOfTheSelection) {
  Start();
  Combo(config_tab1::kTimeoutChoice.value).setCurrentIndex(39);
  Click(config_tab1::kSetWatchdogTimeout.value);
  EXPECT_EQ(LastCall("SetWatchdogTimer").args,
            (std::vector<std::int64_t>{settings::CodeForIndex(settings::kWatchdogTimeout, 39)}));
  EXPECT_EQ(LastCall("SetWatchdogTimer").args, (std::vector<std::int64_t>{42}));
}

}  // namespace
}  // namespace kmr4150::test
