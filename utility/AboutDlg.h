#pragma once

#include "DialogControls.h"
#include "FixedSizeDialog.h"

namespace kmr4150 {

// The About box: the program's name, version and a line about it; "OK" closes it.
class CAboutDlg final : public FixedSizeDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent);

 private:
  DialogControls controls_;
};

}  // namespace kmr4150
