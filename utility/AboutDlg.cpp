#include "AboutDlg.h"

#include <QPushButton>

#include "resources/DialogTemplates.h"
#include "resources/ProgramResources.h"

namespace kmr4150 {
namespace {

constexpr int kOk = 1;

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowIcon(ProgramIcon());
  controls_.Build(kAboutDialogTemplate, *this);
  setFixedSize(size());  // not resizable
  connect(controls_.ItemAs<QPushButton>(kOk), &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace kmr4150
