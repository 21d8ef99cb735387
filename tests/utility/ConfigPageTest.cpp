/*
 * Builds a small page from a template of its own and checks that its controls appear once, on the
 * first show or the first call of Controls(), whichever comes first. The page counts its set-ups
 * in the hook that runs after building. A last test checks the same delay on a real page inside
 * the dialog.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTreeWidget>
#include <functional>

#include "ConfigPage.h"
#include "DialogUnits.h"
#include "UtilityFixture.h"
#include "resources/ConfigTab4Template.h"

namespace kmr4150::test {
namespace {

constexpr ButtonId kButton{1001};
constexpr EditId kEdit{1002};
constexpr DialogControl kControls[] = {
    {kButton, 10, 10, 50, 14, "Press"},
    {ControlKind::kLabel, 10, 30, 50, 8, "Label"},
    {kEdit, 70, 10, 50, 14},
};
// The size is in dialog units, so the pixels depend on the page's font.
constexpr DialogTemplate kTemplate{200, nullptr, 200, 100, kControls};

// A page that counts how often its controls were set up, and sets up its edit box.
class CountingPage final : public ConfigPage {
 public:
  explicit CountingPage(QWidget& host) : ConfigPage(kTemplate, host) {}
  int setUps = 0;

 private:
  void OnControlsBuilt() override {
    ++setUps;
    // Calls Controls() from inside the hook, so by then the controls must be usable; the count of
    // 1 shows that this starts no second build.
    Controls().SetText(kEdit, QStringLiteral("set up"));
  }
};

TEST(ConfigPageTest, ControlsAreBuiltOnceOnFirstShowOrFirstNeedAndKeepThePagesPlace) {
  struct Case {
    const char* name;
    std::function<void(CountingPage&)> firstUse;
    bool visibleAfter;
  };
  // The second case builds the controls of a hidden page, which must stay hidden.
  const Case cases[] = {
      {"first show", [](CountingPage& page) { page.show(); }, true},
      {"first need", [](CountingPage& page) { (void)page.Controls().Text(kEdit); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget host;
    host.show();
    CountingPage page(host);
    EXPECT_FALSE(page.isVisible());
    EXPECT_EQ(page.size(), DialogUnits(page.font()).ToPixels(200, 100))
        << "sized from its template";
    EXPECT_TRUE(page.findChildren<QWidget*>().isEmpty()) << "nothing built before it is needed";
    const QRect placed(3, 40, 300, 150);
    // Differs from the template's place, so a build that moved or resized the page would show.
    page.setGeometry(placed);  // as the tab control places its pages

    c.firstUse(page);
    EXPECT_EQ(page.setUps, 1);
    // One widget for each of the three entries in kControls.
    EXPECT_EQ(page.findChildren<QWidget*>().size(), 3);
    EXPECT_EQ(page.Controls().Text(kEdit), "set up");
    EXPECT_EQ(page.isVisible(), c.visibleAfter);
    EXPECT_EQ(page.geometry(), placed) << "building leaves the page where it was placed";

    // Both triggers are used again here, showing and asking for the controls, and neither may
    // build a second set.
    page.hide();
    page.show();
    (void)page.Controls();
    EXPECT_EQ(page.setUps, 1) << "built once";
    EXPECT_EQ(page.findChildren<QWidget*>().size(), 3);
    EXPECT_TRUE(page.Controls()[kButton].isVisible()) << "late controls show with the page";
  }
}

using LazyPagesTest = UtilityFixture;

// Page 3 is not the one shown at the start, so it stays empty until its tab is selected.
TEST_F(LazyPagesTest, GSensorPageBuildsItsControlsWhenFirstShown) {
  Start();
  ConfigPage& page = dialog->Page(3);
  EXPECT_TRUE(page.findChildren<QWidget*>().isEmpty());
  SelectTab(3);
  EXPECT_FALSE(page.findChildren<QWidget*>().isEmpty());
  EXPECT_TRUE(page.Controls()[config_tab4::kRegisterTable].isVisible());
}

}  // namespace
}  // namespace kmr4150::test
