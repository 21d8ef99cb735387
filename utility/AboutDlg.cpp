#include "AboutDlg.h"

#include <QPushButton>

#include "resources/AboutDialogTemplate.h"
#include "resources/ProgramResources.h"

namespace kmr4150 {

CAboutDlg::CAboutDlg(QWidget* parent)
    : FixedSizeDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                  Qt::WindowCloseButtonHint) {
  setWindowIcon(ProgramIcon());
  BuildFace(kAboutDialogTemplate, controls_);
  connect(&controls_[about_dialog::kOk], &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace kmr4150
