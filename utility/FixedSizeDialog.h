#pragma once

#include <QDialog>
#include <QSize>
#include <QString>

#include "DialogControls.h"
#include "DialogTemplate.h"

namespace kmr4150 {

// A top-level dialog of its template's size, which the user does not resize. Its controls
// sit on a face of that size. Where the platform lets a program say so, the window is held
// to the face's size; where a window manager or compositor imposes another size anyway (a
// maximise from its own shortcut), the window takes that size and the face stays centred.
class FixedSizeDialog : public QDialog {
  Q_OBJECT

 public:
  // The size limits a window of the given face size states on a Qt platform.
  struct SizeLimits {
    QSize minimum;
    QSize maximum;
  };
  static SizeLimits SizeLimitsOn(const QString& platformName, QSize faceSize);

  // The widget that holds the template's controls, at the template's size.
  QWidget& Face() const { return *face_; }

 protected:
  FixedSizeDialog(QWidget* parent, Qt::WindowFlags flags);

  // Builds the template's controls on the face, takes its caption and sizes the window to it.
  void BuildFace(const DialogTemplate& dialogTemplate, DialogControls& controls);

  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* face_;
};

}  // namespace kmr4150
