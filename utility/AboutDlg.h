#pragma once

#include <string>
#include <vector>

#include "DialogControls.h"
#include "FixedSizeDialog.h"

namespace kmr4150 {

// The About box: the program's name, version and a line about it, the device library's file
// and version, the BIOS and MCU firmware versions the board reports (read as the box opens),
// the licence, "About Qt" and "OK", which closes it. Its lines show whole in any font: the box
// widens from its template as far as its longest line needs.
class CAboutDlg final : public FixedSizeDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent);

 private:
  // The texts of the lines the board fills, which fitted_ points to.
  std::vector<std::string> reported_;
  // The template's controls, the lines as wide as their text and the buttons moved with the
  // edge.
  std::vector<DialogControl> fitted_;
  DialogControls controls_;
};

}  // namespace kmr4150
