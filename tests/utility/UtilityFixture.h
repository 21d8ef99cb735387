#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "KMR4150SimControl.h"
#include "KMR4150_UtilityDlg.h"
#include "ManualTimerService.h"
#include "RecordingMessageBoxes.h"
#include "StatusLine.h"
#include "TabControl.h"

namespace kmr4150::test {

// The main dialog on the simulated board, with timers on a test clock and recorded
// message boxes. Call Start() after arranging the board.
class UtilityFixture : public ::testing::Test {
 protected:
  // The board's clock stands still: live values do not move with the machine's speed.
  void SetUp() override {
    sim::Reset();
    sim::FreezeClock(std::chrono::milliseconds(0));
  }

  void TearDown() override {
    SetAppMainWindow(nullptr);
    dialog.reset();
  }

  // Creates and shows the main dialog as the application's main window.
  void Start() {
    dialog = std::make_unique<CKMR4150_UtilityDlg>(platform);
    SetAppMainWindow(dialog.get());
    dialog->Create();
    dialog->show();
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

  QString Text(int id) const { return dialog->ConfigTab1().Controls().Text(id); }
  QComboBox& Combo(int id) const { return *dialog->ConfigTab1().Controls().Combo(id); }
  void Click(int id) const { dialog->ConfigTab1().Controls().ItemAs<QPushButton>(id)->click(); }
  QString Status() const { return dialog->StatusLine().text(); }

  ManualTimerService timers;
  RecordingMessageBoxes messageBoxes;
  Platform platform{timers, messageBoxes};
  std::unique_ptr<CKMR4150_UtilityDlg> dialog;
};

}  // namespace kmr4150::test
