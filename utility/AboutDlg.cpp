#include "AboutDlg.h"

#include <dlfcn.h>

#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

#include "BiosVersion.h"
#include "DeviceResult.h"
#include "DialogUnits.h"
#include "KMR4150.h"
#include "Readings.h"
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

// The device library as the loader found it, so that a support call can tell which one runs.
std::string LibraryLine() {
  std::int32_t major = 0;
  std::int32_t minor = 0;
  Get_DLL_Version(&major, &minor);
  Dl_info info{};
  const bool found = dladdr(reinterpret_cast<const void*>(&Get_DLL_Version), &info) != 0 &&
                     info.dli_fname != nullptr;
  return "Device library: " + std::string(found ? info.dli_fname : "KMR4150") + ", version " +
         std::to_string(major) + "." + std::to_string(minor);
}

std::string BiosLine() {
  const std::optional<QString> version = ReadBiosVersion();
  return "BIOS: " + (version ? version->toStdString() : std::string("not reported by the board"));
}

std::string McuLine() {
  std::int32_t version = 0;
  return "MCU firmware: " + (settings::Succeeded(GetMCUVersion(&version))
                                 ? settings::McuVersionText(version)
                                 : "not reported by the board");
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent)
    : FixedSizeDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                  Qt::WindowCloseButtonHint),
      reported_{LibraryLine(), BiosLine(), McuLine()},
      fitted_(kAboutDialogTemplate.controls.begin(), kAboutDialogTemplate.controls.end()) {
  setWindowIcon(ProgramIcon());
  const int reportedIds[] = {about_dialog::kLibraryLine.value, about_dialog::kBiosLine.value,
                             about_dialog::kMcuLine.value};
  for (std::size_t line = 0; line < std::size(reportedIds); ++line) {
    for (DialogControl& control : fitted_) {
      if (control.id == reportedIds[line]) control.text = reported_[line].c_str();
    }
  }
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
  connect(&controls_[about_dialog::kAboutQt], &QPushButton::clicked, this,
          [this] { QMessageBox::aboutQt(this); });
}

}  // namespace kmr4150
