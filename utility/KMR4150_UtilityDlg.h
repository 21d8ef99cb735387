#pragma once

#include <vector>

#include "ConfigPage.h"
#include "DialogControls.h"
#include "FixedSizeDialog.h"
#include "platform/Platform.h"

class QLineEdit;

namespace kmr4150 {

class TabControl;

// The main dialog: its pages under a tab control, the hidden status line, "Save" and
// "Load Default". Its controls and pages are built with it; it connects to the device when
// its window is initialised (Create) and disconnects when the window goes.
class CKMR4150_UtilityDlg final : public FixedSizeDialog {
  Q_OBJECT

 public:
  explicit CKMR4150_UtilityDlg(Platform& platform,
                               const QFont& font = DialogControls::DialogFont());
  ~CKMR4150_UtilityDlg() override;

  // Initialises the window: the pages with the device, then the connection and page 1's
  // staged read. DoModal does this first.
  void Create();
  // Runs the dialog modally until it is closed.
  int DoModal();

  const DialogControls& Controls() const { return controls_; }
  TabControl& Tabs() const;
  QLineEdit& StatusLine() const;
  int PageCount() const { return static_cast<int>(pages_.size()); }
  ConfigPage& Page(int index) const { return *pages_.at(static_cast<std::size_t>(index)); }

  // Opens the About box, as its menu item and F1 do.
  void ShowAbout();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void AddPage(ConfigPage& page, const char* title);
  void OnInitDialog();
  void OnSelChangeTab();
  void OnSave();
  void OnLoadDefault();
  void OnDestroy();
  void ShowResultText(const QString& text);

  Platform& platform_;
  DialogControls controls_;
  bool created_ = false;
  // In tab order; children of the tab control, so they live as long as the dialog.
  std::vector<ConfigPage*> pages_;
};

}  // namespace kmr4150
