#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include "UtilityFixture.h"
#include "resources/ConfigTab1Template.h"
#include "resources/MainDialogTemplate.h"

namespace kmr4150::test {
namespace {

using MainDialogTest = UtilityFixture;

TEST_F(MainDialogTest, StartsUpInOrderAndHoldsTheLibraryVersionInTheHiddenStatusLine) {
  sim::SetDllVersion(1, 2);
  Start();

  const auto calls = Calls();
  ASSERT_GE(calls.size(), 6u);
  // Pages initialise before the connection: the BIOS version is read and the notifications
  // are registered unconnected.
  const std::vector<std::string> startUp{"Get_BIOS_Version",
                                         "RegisterBatteryCallBackFunction",
                                         "RegisterSystemAlarmCallBackFunction",
                                         "RegisterKeyCallBackFunction",
                                         "Get_DLL_Version",
                                         "Connect"};
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 6), startUp);
  EXPECT_TRUE(messageBoxes.shown.empty());

  EXPECT_FALSE(dialog->StatusLine().isVisible());
  EXPECT_EQ(Status(), "DLL ver : 1.2");
  EXPECT_EQ(dialog->windowTitle(), "KMR4150_Utility");

  QTabBar& bar = dialog->Tabs().Bar();
  const QStringList expected{"Config 1", "Config 2", "Config 3", "G-Sensor",
                             "Tracker",  "Battery",  "PoE",      "Event"};
  ASSERT_EQ(bar.count(), expected.size());
  for (int i = 0; i < bar.count(); ++i) EXPECT_EQ(bar.tabText(i), expected[i]);
  EXPECT_EQ(bar.currentIndex(), 0);
  for (int i = 0; i < dialog->PageCount(); ++i) {
    EXPECT_EQ(dialog->Page(i).isVisible(), i == 0) << "page " << i + 1;
  }
}

TEST_F(MainDialogTest, FailedConnectIsReportedOnceAndTheProgramGoesOn) {
  sim::SetConnectFails(true);
  Start();

  ASSERT_EQ(messageBoxes.shown.size(), 1u);
  EXPECT_EQ(messageBoxes.shown[0].text, "Connect to device failed!!!");
  EXPECT_EQ(messageBoxes.shown[0].owner, dialog.get());

  // The staged read still runs; every query fails against the unconnected board.
  timers.Advance(1000);
  EXPECT_EQ(Text(config_tab1::kMcuVersion), "?");
  EXPECT_EQ(Text(config_tab1::kInputFrequency), "? Hz");
  EXPECT_EQ(messageBoxes.shown.size(), 1u);
}

TEST_F(MainDialogTest, EveryTabChangeEmptiesTheStatusLineAndShowsOnlyThatPage) {
  Start();
  for (int index : {3, 7, 0, 5}) {
    dialog->StatusLine().setText("a result");
    SelectTab(index);
    EXPECT_EQ(Status(), "");
    for (int i = 0; i < dialog->PageCount(); ++i) {
      EXPECT_EQ(dialog->Page(i).isVisible(), i == index) << "tab " << index << " page " << i;
    }
  }
}

TEST_F(MainDialogTest, SecondVisitToConfig1NeverRepeatsItsStagedRead) {
  Start();
  timers.Advance(1000);
  ASSERT_EQ(ConfigTab1().StepCounter(), 10u);
  SelectTab(2);
  sim::ClearJournal();
  SelectTab(0);
  timers.Advance(50);
  EXPECT_EQ(ConfigTab1().StepCounter(), 10u);
  EXPECT_EQ(CountCalls("GetMCUVersion"), 0);
}

TEST_F(MainDialogTest, SaveAndLoadDefaultReportTheirResults) {
  Start();
  struct Case {
    ButtonId button;
    const char* function;
    const char* success;
    const char* failure;
  };
  const Case cases[] = {
      {main_dialog::kSave, "SetFlashUpdate", "Update Flash Success.", "Update Flash Failed!!!"},
      {main_dialog::kLoadDefault, "SetLoadDefault", "Load Default Success.",
       "Load Default Failed!!!"},
  };
  for (const Case& c : cases) {
    QPushButton* button = &dialog->Controls()[c.button];
    sim::ClearFailures();
    button->click();
    EXPECT_EQ(Status(), c.success);
    sim::FailFunction(c.function);
    button->click();
    EXPECT_EQ(Status(), c.failure);
    EXPECT_EQ(CountCalls(c.function), 2);
  }
}

TEST_F(MainDialogTest, LoadDefaultRestoresTheDeviceButRereadsNoPage) {
  Start();
  timers.Advance(1000);
  ASSERT_EQ(Text(config_tab1::kGpsStatus), "Enable");
  ASSERT_EQ(SetGPSControl(0), 1);
  int32_t gps = -1;
  ASSERT_EQ(GetGPSStatus(&gps), 1);
  ASSERT_EQ(gps, 0);
  sim::ClearJournal();
  dialog->Controls()[main_dialog::kLoadDefault].click();
  EXPECT_EQ(Calls(), std::vector<std::string>{"SetLoadDefault"});

  ASSERT_EQ(GetGPSStatus(&gps), 1);
  EXPECT_EQ(gps, 1) << "the changed setting is back at its default";
}

TEST_F(MainDialogTest, ClosingTheWindowWithdrawsTheNotificationsThenDisconnectsLast) {
  // Every page built and busy, so that any page that still reaches the device as it goes
  // shows up after Disconnect.
  Start();
  for (int index = 1; index < dialog->PageCount(); ++index) SelectTab(index);
  timers.Advance(300);
  sim::ClearJournal();
  SetAppMainWindow(nullptr);
  dialog.reset();

  EXPECT_EQ(Calls(), (std::vector<std::string>{"RegisterBatteryCallBackFunction",
                                               "RegisterSystemAlarmCallBackFunction",
                                               "RegisterKeyCallBackFunction", "Disconnect"}));
}

TEST_F(MainDialogTest, StatusTextGoesToTheMainWindowOnly) {
  Start();
  emit dialog->Page(0).ResultText("first");
  emit dialog->Page(3).ResultText("second");
  EXPECT_EQ(Status(), "second");
  // The page's BIOS field shares the id 1001 but is not the status line.
  EXPECT_NE(Text(config_tab1::kBiosVersion), "second");

  SetAppMainWindow(nullptr);
  emit dialog->Page(0).ResultText("nowhere");
  EXPECT_EQ(Status(), "second");
}

TEST_F(MainDialogTest, F1OpensTheAboutBoxAndOkClosesIt) {
  Start();
  dialog->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));

  // The box runs modally inside the key press: timers look at it and press OK,
  // and only record what they find, so that the checks run once the box is gone.
  QString caption;
  QString buttonText;
  bool leftOpen = false;
  QTimer pressOk;
  pressOk.setSingleShot(true);
  QObject::connect(&pressOk, &QTimer::timeout, [&] {
    QWidget* about = QApplication::activeModalWidget();
    if (about == nullptr) return;
    caption = about->windowTitle();
    if (auto* ok = about->findChild<QPushButton*>("1")) {
      buttonText = ok->text();
      ok->click();
    }
  });
  // A box that OK did not close is closed here, so a broken button fails the
  // test instead of holding it until the suite's time-out.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (QWidget* stillOpen = QApplication::activeModalWidget()) {
      leftOpen = true;
      stillOpen->close();
    }
  });
  pressOk.start(0);
  guard.start(3000);

  QTest::keyClick(dialog.get(), Qt::Key_F1);
  EXPECT_EQ(caption, "About KMR4150_Utility");
  EXPECT_EQ(buttonText, "OK");
  EXPECT_FALSE(leftOpen) << "OK did not close the box";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace kmr4150::test
