#pragma once

#include <QDialog>
#include <array>

#include "DialogControls.h"
#include "pages/DialogConfigTab1.h"
#include "pages/PlaceholderPage.h"
#include "platform/Platform.h"

class QLineEdit;

namespace kmr4150 {

class TabControl;

// The main dialog: eight pages under a tab control, the hidden status line, "Save" and
// "Load Default". It connects to the device when its window is created and disconnects
// when the window goes.
class CKMR4150_UtilityDlg final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kPageCount = 8;

  explicit CKMR4150_UtilityDlg(Platform& platform);
  ~CKMR4150_UtilityDlg() override;

  // Creates the window and its pages and connects to the device; DoModal does this first.
  void Create();
  // Runs the dialog modally until it is closed.
  int DoModal();

  const DialogControls& Controls() const { return controls_; }
  TabControl& Tabs() const;
  QLineEdit& StatusLine() const;
  ConfigPage& Page(int index) const { return *pages_.at(static_cast<std::size_t>(index)); }
  CDialogConfigTab1& ConfigTab1() { return page1_; }

  // Opens the About box, as its menu item and F1 do.
  void ShowAbout();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnInitDialog();
  void OnSelChangeTab();
  void OnSave();
  void OnLoadDefault();
  void OnDestroy();

  Platform& platform_;
  DialogControls controls_;
  bool created_ = false;
  // The pages live as long as the dialog; they are children of the tab control.
  CDialogConfigTab1 page1_;
  PlaceholderPage page2_{130};
  PlaceholderPage page3_{131};
  PlaceholderPage page4_{132};
  PlaceholderPage page5_{133};
  PlaceholderPage page6_{134};
  PlaceholderPage page7_{135};
  PlaceholderPage page8_{136};
  std::array<ConfigPage*, kPageCount> pages_;
};

}  // namespace kmr4150
