// Keys as a keyboard user presses them, delivered by Qt to the focused control.
#include <QApplication>
#include <QTest>

#include "UtilityFixture.h"
#include "resources/ConfigTab1Template.h"
#include "resources/ConfigTab2Template.h"
#include "resources/ConfigTab3Template.h"
#include "resources/ConfigTab4Template.h"
#include "resources/ConfigTab8Template.h"
#include "resources/MainDialogTemplate.h"

namespace kmr4150::test {
namespace {

class MainDialogKeyboardTest : public UtilityFixture {
 protected:
  void StartActive() {
    Start();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  }
};

constexpr int kMainDialog = -1;

TEST_F(MainDialogKeyboardTest, EnterOnAFocusedButtonPressesThatButtonAndTheDialogStaysOpen) {
  StartActive();
  struct Case {
    const char* name;
    int page;  // kMainDialog for the dialog's own buttons
    ButtonId button;
    const char* call;
  };
  const Case cases[] = {
      {"Save", kMainDialog, main_dialog::kSave, "SetFlashUpdate"},
      {"Load Default", kMainDialog, main_dialog::kLoadDefault, "SetLoadDefault"},
      {"Config 1 Update", 0, config_tab1::kUpdate, "GetMCUVersion"},
      {"G-Sensor Read", 3, config_tab4::kReadRegister, "GetGsensorData"},
      {"G-Sensor Write", 3, config_tab4::kWriteRegister, "SetGsensorData"},
  };
  for (const Case& c : cases) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
      SCOPED_TRACE(std::string(c.name) + (key == Qt::Key_Return ? " Return" : " Enter"));
      if (c.page != kMainDialog) SelectTab(c.page);
      QWidget* item = c.page == kMainDialog ? dialog->Controls().Item(c.button.value)
                                            : Controls(c.page).Item(c.button.value);
      auto* button = qobject_cast<QPushButton*>(item);
      ASSERT_NE(button, nullptr);
      button->setFocus();
      ASSERT_EQ(QApplication::focusWidget(), button);
      sim::ClearJournal();
      QTest::keyClick(button, key);
      EXPECT_EQ(CountCalls(c.call), 1) << "the button ran once";
      EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
      EXPECT_EQ(dialog->result(), 0);
    }
  }
}

TEST_F(MainDialogKeyboardTest, EnterElsewhereIsTheDefaultOkAndEndsTheDialog) {
  struct Case {
    const char* name;
    int page;
    int control;
  };
  const Case cases[] = {{"Config 1 choice list", 0, config_tab1::kWwan1Choice.value},
                        {"G-Sensor value field", 3, config_tab4::kValueToWrite.value}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Reset();
    StartActive();
    SelectTab(c.page);
    QWidget* control = Controls(c.page).Item(c.control);
    control->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), control->focusProxy() ? control->focusProxy() : control);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    SetAppMainWindow(nullptr);
    dialog.reset();
  }
}

TEST_F(MainDialogKeyboardTest, PageShortcutsFromAnyControlSwitchPagesAsAClickOnTheTabDoes) {
  StartActive();
  timers.Advance(1000);  // "Config 1" has read
  constexpr int kTabBar = -1;
  struct Case {
    const char* name;
    int focusedControl;  // on the page shown, or kTabBar
    QKeyCombination keys;
    int page;               // selected afterwards
    const char* firstRead;  // of its staged read on first show, or nullptr
  };
  const Case cases[] = {
      {"Ctrl+Tab from a choice list", config_tab1::kWwan1Choice.value,
       Qt::ControlModifier | Qt::Key_Tab, 1, "GetGPOStatus"},
      {"Ctrl+PageDown from a button", config_tab2::kSetGpo.value,
       Qt::ControlModifier | Qt::Key_PageDown, 2, "GetStartupShutdownOption"},
      {"Ctrl+PageUp from a field", config_tab3::kPowerTypeStatus.value,
       Qt::ControlModifier | Qt::Key_PageUp, 1, nullptr},
      // Ctrl+Shift+Tab arrives as Backtab with Ctrl+Shift; on X11 Qt's shortcuts see it as Tab
      // with Ctrl+Shift, which is what the window system's keyboard map names.
      {"Ctrl+Shift+Tab from the tab bar", kTabBar,
       Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Backtab, 0, nullptr},
      {"Ctrl+Shift+Tab round the start", kTabBar,
       Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Backtab, 7, nullptr},
      {"Ctrl+Tab round the end from the event list", config_tab8::kEventLog.value,
       Qt::ControlModifier | Qt::Key_Tab, 0, nullptr},
      {"Ctrl+Shift+Tab as X11 maps it, from a choice list", config_tab1::kWwan1Choice.value,
       Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Tab, 7, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int shown = dialog->Tabs().GetCurSel();
    QWidget* focused = c.focusedControl == kTabBar ? &dialog->Tabs().Bar()
                                                   : Controls(shown).Item(c.focusedControl);
    ASSERT_NE(focused, nullptr);
    focused->setFocus();
    ASSERT_TRUE(focused->hasFocus() ||
                (focused->focusProxy() && focused->focusProxy()->hasFocus()));
    dialog->StatusLine().setText(QStringLiteral("earlier result"));
    sim::ClearJournal();
    QTest::keyClick(QApplication::focusWidget(), c.keys.key(), c.keys.keyboardModifiers());
    EXPECT_EQ(dialog->Tabs().GetCurSel(), c.page);
    EXPECT_TRUE(dialog->Page(c.page).isVisible());
    EXPECT_FALSE(dialog->Page(shown).isVisible());
    EXPECT_EQ(Status(), "") << "the status line is emptied";
    if (c.firstRead != nullptr) {
      timers.Advance(0);  // the staged read's first step comes at once
      EXPECT_EQ(Calls(), std::vector<std::string>{c.firstRead});
    }
    timers.Advance(3000);
  }
}

}  // namespace
}  // namespace kmr4150::test
