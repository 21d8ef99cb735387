#include "FixedSizeDialog.h"

#include <QGuiApplication>
#include <algorithm>

namespace kmr4150 {

FixedSizeDialog::FixedSizeDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), face_(new QWidget(this)) {}

FixedSizeDialog::SizeLimits FixedSizeDialog::SizeLimitsOn(const QString& platformName,
                                                          QSize faceSize) {
  // Qt's Wayland client holds a window to its maximum size even in the size a compositor
  // configures for a maximised window, and the compositor ends the program for the mismatch.
  // A compositor maximises whatever it likes (Qt's own decoration offers it regardless of
  // the window's flags), so there the window states its minimum only.
  if (platformName.startsWith(QLatin1String("wayland"))) {
    return {faceSize, QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)};
  }
  return {faceSize, faceSize};
}

void FixedSizeDialog::BuildFace(const DialogTemplate& dialogTemplate, DialogControls& controls) {
  controls.Build(dialogTemplate, *face_);
  if (dialogTemplate.caption != nullptr) {
    setWindowTitle(QString::fromUtf8(dialogTemplate.caption));
  }
  const SizeLimits limits = SizeLimitsOn(QGuiApplication::platformName(), face_->size());
  setMinimumSize(limits.minimum);
  setMaximumSize(limits.maximum);
  resize(face_->size());
}

void FixedSizeDialog::resizeEvent(QResizeEvent* event) {
  const QSize spare = size() - face_->size();
  face_->move(std::max(0, spare.width() / 2), std::max(0, spare.height() / 2));
  QDialog::resizeEvent(event);
}

}  // namespace kmr4150
