#include "AboutDlg.h"

#include <QPushButton>

#include "resources/AboutDialogTemplate.h"
#include "resources/ProgramResources.h"

namespace kmr4150 {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowIcon(ProgramIcon());
  controls_.Build(kAboutDialogTemplate, *this);
  setFixedSize(size());  // not resizable
  connect(&controls_[about_dialog::kOk], &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace kmr4150
