#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "AppMainWindow.h"
#include "FakePowerService.h"
#include "KMR4150SimControl.h"
#include "KMR4150_UtilityDlg.h"
#include "MakeUtility.h"
#include "ManualLocalClock.h"
#include "ManualTimerService.h"
#include "NotificationReceiver.h"
#include "RecordingEventJournal.h"
#include "RecordingMessageBoxes.h"
#include "RecordingSleeper.h"
#include "TabControl.h"
#include "pages/DialogConfigTab1.h"
#include "pages/DialogConfigTab5.h"

namespace kmr4150::test {

// A page's field of any kind, for the tables of what a page shows.
struct AnyField {
  template <ControlKind Kind>
  AnyField(ControlId<Kind> id) : value(id.value) {}
  int value;
};
using FieldTexts = std::vector<std::pair<AnyField, QString>>;

// What the device answers a getter with, and the texts the page then shows for it.
struct Reading {
  Reading(const char* called, std::vector<std::int32_t> answers, FieldTexts shown)
      : getter(called), outputs(std::move(answers)), fields(std::move(shown)) {}
  // A getter of one value, shown in one field.
  Reading(const char* called, std::int32_t value, AnyField field, QString text)
      : Reading(called, std::vector<std::int32_t>{value}, FieldTexts{{field, std::move(text)}}) {}
  const char* getter;
  std::vector<std::int32_t> outputs;  // in the getter's own order
  FieldTexts fields;
};

// A page's "Set" command: the choices made before it, what the device is passed, the status
// line's texts, and what the re-read of its group shows.
struct SetCommand {
  ButtonId button;
  const char* function;
  std::vector<std::pair<ComboId, int>> choices;  // combo and item
  std::vector<std::int64_t> args;                // what the device is passed, in its order
  const char* success;
  const char* failure;
  const char* reRead;
  FieldTexts shown;  // what the re-read shows
};

// What the program is given in place of the machine's own: recorded message boxes, pauses and
// events, a fake power service and local clock, and timers of the test's kind.
template <class Timers>
struct TestPlatform {
  Timers timers;
  RecordingMessageBoxes messageBoxes;
  ManualLocalClock clock;
  RecordingSleeper sleeper;
  FakePowerService power;
  RecordingEventJournal eventJournal;
  // The board lock is a test's own (see TestMain); a test that holds it waits this long.
  Platform platform{timers,
                    messageBoxes,
                    clock,
                    sleeper,
                    power,
                    eventJournal,
                    BoardWrites(messageBoxes, timers, std::chrono::milliseconds(50))};
};

// The main dialog on the simulated board, with timers on a test clock. Call Start() after
// arranging the board.
class UtilityFixture : public ::testing::Test, protected TestPlatform<ManualTimerService> {
 protected:
  // The board's clock stands still: live values do not move with the machine's speed.
  void SetUp() override {
    sim::Reset();
    sim::FreezeClock(std::chrono::milliseconds(0));
  }

  void TearDown() override { dialog.reset(); }

  // Starts the utility as the program does and shows its main dialog.
  void Start() {
    dialog.reset();  // a dialog started before disconnects before this one connects
    dialog = MakeUtility(platform);
    dialog->show();
  }

  // Starts and runs page 1's staged read to its end, so that other pages' calls stand alone.
  void StartAndLetConfig1Finish() {
    Start();
    timers.Advance(1000);
  }

  // Lets the board's thread deliver every notification fired so far, then the
  // user-interface thread handle what the callbacks handed on.
  void DeliverNotifications() {
    ASSERT_TRUE(sim::WaitForNotifications(std::chrono::seconds(5)));
    HandOverNotifications();
  }

  // Lets the user-interface thread take what the callbacks handed on, and ends the rest after
  // it, so that what comes next goes at once as well.
  void HandOverNotifications() {
    QCoreApplication::sendPostedEvents();
    timers.Advance(NotificationReceiver::kRestMs);
  }

  // Starts the program with a page opened and its staged read over, the journal cleared.
  void StartOnPage(int tab) {
    Start();
    SelectTab(tab);
    timers.Advance(1000);
    sim::ClearJournal();
  }

  // Names of the device calls since the journal was last cleared.
  static std::vector<std::string> Calls() {
    std::vector<std::string> names;
    for (const auto& entry : sim::Journal()) names.push_back(entry.function);
    return names;
  }

  static int CountCalls(const std::string& function) {
    int count = 0;
    for (const auto& entry : sim::Journal()) count += entry.function == function ? 1 : 0;
    return count;
  }

  // The last call of a function, which must exist.
  static sim::JournalEntry LastCall(const std::string& function) {
    const auto entries = sim::Journal();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      if (it->function == function) return *it;
    }
    ADD_FAILURE() << function << " was not called";
    return {};
  }

  // Selects a tab as the user does.
  void SelectTab(int index) { dialog->Tabs().Bar().setCurrentIndex(index); }

  // A page's controls, by numeric id as the dialog templates give them.
  const DialogControls& Controls(int page) const { return dialog->Page(page).Controls(); }
  QString Text(int id, int page = 0) const { return Controls(page).Text(id); }
  QComboBox& Combo(int id, int page = 0) const { return Control<QComboBox>(id, page); }
  void Click(int id, int page = 0) const { Control<QPushButton>(id, page).click(); }
  template <class Widget>
  Widget& Control(int id, int page = 0) const {
    auto* widget = qobject_cast<Widget*>(Controls(page).Item(id));
    if (widget == nullptr) throw std::logic_error("no such control " + std::to_string(id));
    return *widget;
  }
  // The same by a page template's typed id.
  template <ControlKind Kind>
  QString Text(ControlId<Kind> id, int page = 0) const {
    return Text(id.value, page);
  }
  template <ControlKind Kind>
  void Click(ControlId<Kind> id, int page = 0) const {
    Click(id.value, page);
  }
  QComboBox& Combo(ComboId id, int page = 0) const { return Combo(id.value, page); }
  template <class Widget, ControlKind Kind>
  Widget& Control(ControlId<Kind> id, int page = 0) const {
    return Control<Widget>(id.value, page);
  }
  // A page by its tab index, as its own class.
  template <class Page>
  Page& PageAt(int index) const {
    auto* page = qobject_cast<Page*>(&dialog->Page(index));
    if (page == nullptr)
      throw std::logic_error("tab " + std::to_string(index) + " is another page");
    return *page;
  }
  CDialogConfigTab1& ConfigTab1() const { return PageAt<CDialogConfigTab1>(0); }
  CDialogConfigTab5& ConfigTab5() const { return PageAt<CDialogConfigTab5>(4); }
  QString Status() const { return dialog->StatusLine().text(); }

  // A list's items, in order.
  static QStringList Items(const QComboBox& combo) {
    QStringList items;
    for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
    return items;
  }

  // For each reading in turn: the device answers so, the page reads (readAll), and the
  // reading's fields show its texts.
  void ExpectReadingsShown(const std::vector<Reading>& readings, int page,
                           const std::function<void()>& readAll) {
    for (const Reading& reading : readings) {
      ASSERT_TRUE(sim::SetOutputs(reading.getter, reading.outputs)) << reading.getter;
      readAll();
      for (const auto& [id, text] : reading.fields) {
        EXPECT_EQ(Text(id.value, page), text) << reading.getter << " field " << id.value;
      }
    }
  }

  // On the page opened afresh, makes the command's choices and clicks it twice: failing
  // first, when the fields keep what the staged read showed, then succeeding, when its group
  // is read again.
  void ExpectSetFailsThenSucceeds(const SetCommand& command, int page) {
    SCOPED_TRACE(command.function);
    sim::Reset();
    StartOnPage(page);
    for (const auto& [id, item] : command.choices) Combo(id, page).setCurrentIndex(item);

    std::vector<QString> before;
    for (const auto& shown : command.shown) before.push_back(Text(shown.first.value, page));
    sim::FailFunction(command.function);
    Click(command.button, page);
    EXPECT_EQ(Calls(), std::vector<std::string>{command.function});
    EXPECT_EQ(LastCall(command.function).args, command.args);
    EXPECT_EQ(Status(), command.failure);
    for (std::size_t i = 0; i < command.shown.size(); ++i) {
      EXPECT_EQ(Text(command.shown[i].first.value, page), before[i])
          << command.shown[i].first.value;
    }

    sim::ClearFailures();
    sim::ClearJournal();
    Click(command.button, page);
    EXPECT_EQ(Calls(), (std::vector<std::string>{command.function, command.reRead}));
    EXPECT_EQ(LastCall(command.function).args, command.args);
    EXPECT_EQ(Status(), command.success);
    for (const auto& [id, text] : command.shown) {
      EXPECT_EQ(Text(id.value, page), text) << id.value;
    }
  }

  // From now on, appends to fieldWrites the id of each field of a page whose text changes.
  void RecordFieldWrites(int page) {
    Controls(page);  // a page builds its controls on first need
    for (QLineEdit* field : dialog->Page(page).findChildren<QLineEdit*>()) {
      const int id = field->objectName().toInt();
      QObject::connect(field, &QLineEdit::textChanged, field,
                       [this, id] { fieldWrites.push_back(id); });
    }
  }
  std::vector<int> fieldWrites;

  Utility dialog;
};

}  // namespace kmr4150::test
