#pragma once

#include <vector>

#include "DialogControls.h"
#include "FixedSizeDialog.h"

namespace kmr4150 {

// The About box: the program's name, version and a line about it; "OK" closes it. Its lines
// show whole in any font: the box widens from its template as far as its longest line needs.
class CAboutDlg final : public FixedSizeDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent);

 private:
  // The template's controls, the lines as wide as their text and "OK" moved with the edge.
  std::vector<DialogControl> fitted_;
  DialogControls controls_;
};

}  // namespace kmr4150
