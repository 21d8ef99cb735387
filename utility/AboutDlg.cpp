#include "AboutDlg.h"

#include <QFontMetrics>
#include <QPushButton>
#include <algorithm>

#include "DialogUnits.h"
#include "resources/AboutDialogTemplate.h"
#include "resources/ProgramResources.h"

namespace kmr4150 {
namespace {

// The dialog units a line of text needs across in font.
int UnitsAcross(const QString& text, const QFont& font) {
  const int pixels = QFontMetrics(font).size(Qt::TextSingleLine, text).width();
  const DialogUnits units(font);
  int across = 0;
  while (units.ToPixelsX(across) < pixels) ++across;
  return across;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent)
    : FixedSizeDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                  Qt::WindowCloseButtonHint),
      fitted_(kAboutDialogTemplate.controls.begin(), kAboutDialogTemplate.controls.end()) {
  setWindowIcon(ProgramIcon());
  // The template's widths suit one font; at another a line would be cut at the label's edge.
  int wider = 0;
  for (const DialogControl& control : fitted_) {
    if (control.kind != ControlKind::kLabel) continue;
    wider = std::max(wider, UnitsAcross(QString::fromUtf8(control.text), font()) - control.cx);
  }
  for (DialogControl& control : fitted_) {
    if (control.kind == ControlKind::kLabel) {
      control.cx += wider;
    } else if (control.kind != ControlKind::kIcon) {
      control.x += wider;  // the button keeps its place at the right
    }
  }
  const DialogTemplate fitted{kAboutDialogTemplate.id, kAboutDialogTemplate.caption,
                              kAboutDialogTemplate.cx + wider, kAboutDialogTemplate.cy, fitted_};
  BuildFace(fitted, controls_);
  connect(&controls_[about_dialog::kOk], &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace kmr4150
