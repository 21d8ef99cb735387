#pragma once

#include <QDialog>
#include <QMargins>
#include <QSize>
#include <QString>

#include "DialogControls.h"
#include "DialogTemplate.h"

class QScrollArea;

namespace kmr4150 {

// A top-level dialog of its template's size, which the user does not resize. Its controls
// sit on a face of that size. Where the platform lets a program say so, the window is held
// to the face's size; where a window manager or compositor imposes another size anyway (a
// maximise from its own shortcut), the window takes that size and the face stays centred, or
// scrolls inside it where that size is smaller. On a screen whose available area cannot hold
// the face, the window is held to what the area holds instead and the face scrolls inside it
// (ScreenFit).
class FixedSizeDialog : public QDialog {
  Q_OBJECT

 public:
  // The size limits a window of the given size states on a Qt platform.
  struct SizeLimits {
    QSize minimum;
    QSize maximum;
  };
  static SizeLimits SizeLimitsOn(const QString& platformName, QSize windowSize);

  // The widget that holds the template's controls, at the template's size.
  QWidget& Face() const { return *face_; }
  // Whether the face scrolls inside the window, its screen being too small for it.
  bool Scrolls() const { return scrollArea_ != nullptr; }

  void setVisible(bool visible) override;

 protected:
  FixedSizeDialog(QWidget* parent, Qt::WindowFlags flags);

  // Builds the template's controls on the face, takes its caption and sizes the window to it.
  void BuildFace(const DialogTemplate& dialogTemplate, DialogControls& controls);

  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  // Sizes the window to its face, or to its screen's available area with the face scrolled.
  void FitToScreen();
  // The window's frame: the window system's once it has framed the window, else an estimate.
  QMargins FrameMargins() const;
  // Moves a window that the area only just holds to where its frame lies whole in the area.
  void KeepFrameInArea();
  void SetScrolled(bool scrolled);
  void FollowScreen();

  QWidget* face_;
  QScrollArea* scrollArea_ = nullptr;
  QMetaObject::Connection screenConnection_;
  QMetaObject::Connection availableConnection_;
};

}  // namespace kmr4150
