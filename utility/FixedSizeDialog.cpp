#include "FixedSizeDialog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWindow>
#include <algorithm>

#include "ScreenFit.h"

namespace kmr4150 {

FixedSizeDialog::FixedSizeDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), face_(new QWidget(this)) {}

FixedSizeDialog::SizeLimits FixedSizeDialog::SizeLimitsOn(const QString& platformName,
                                                          QSize windowSize) {
  // Qt's Wayland client holds a window to its limits even in the size a compositor configures
  // for a maximised window, and the compositor ends the program for the mismatch. A compositor
  // maximises whatever it likes (Qt's own decoration offers it regardless of the window's
  // flags), to the room its panels leave, which it does not tell the program and which may be
  // smaller than the window: there the window states no limits, and the face scrolls in a
  // window smaller than it.
  if (platformName.startsWith(QLatin1String("wayland"))) {
    return {QSize(0, 0), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)};
  }
  return {windowSize, windowSize};
}

void FixedSizeDialog::BuildFace(const DialogTemplate& dialogTemplate, DialogControls& controls) {
  controls.Build(dialogTemplate, *face_);
  if (dialogTemplate.caption != nullptr) {
    setWindowTitle(QString::fromUtf8(dialogTemplate.caption));
  }
  FitToScreen();
}

void FixedSizeDialog::setVisible(bool visible) {
  // Before QDialog places the window by its size; the screen may be another than at build.
  if (visible) FitToScreen();
  QDialog::setVisible(visible);
  if (!visible) return;
  FollowScreen();
  // A window the size of the area opens where the area holds it whole, whatever frame
  // QDialog guessed in placing it.
  if (Scrolls()) KeepFrameInArea();
}

void FixedSizeDialog::FitToScreen() {
  const QScreen* screen = this->screen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const ScreenFit fit =
      ScreenFit::For(face_->size(), area.size().shrunkBy(FrameMargins()),
                     style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
  SetScrolled(fit.scrolls);
  const SizeLimits limits = SizeLimitsOn(QGuiApplication::platformName(), fit.window);
  setMinimumSize(limits.minimum);
  setMaximumSize(limits.maximum);
  if (size() == fit.window || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
    return;
  }
  resize(fit.window);
  if (fit.scrolls && isVisible()) KeepFrameInArea();
}

void FixedSizeDialog::KeepFrameInArea() {
  const QScreen* screen = this->screen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QRect frame = frameGeometry();
  const QPoint into(
      std::clamp(frame.x(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())),
      std::clamp(frame.y(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())));
  if (into != frame.topLeft()) move(into);
}

QMargins FixedSizeDialog::FrameMargins() const {
  if (const QWindow* window = windowHandle(); window != nullptr && isVisible()) {
    const QMargins framed = window->frameMargins();
    if (!framed.isNull()) return framed;
  }
  // Unframed as yet (or never, on a platform without frames): a title bar and borders as
  // the style draws them, so that a frame the window system adds still fits.
  const int border = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
  const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
  return {border, title + border, border, border};
}

void FixedSizeDialog::SetScrolled(bool scrolled) {
  if (scrolled == Scrolls()) return;
  QWidget* const focus = focusWidget();  // moving the face takes the focus from its control
  if (scrolled) {
    scrollArea_ = new QScrollArea(this);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setFocusPolicy(Qt::NoFocus);  // the face's controls keep the tab order
    scrollArea_->setAlignment(Qt::AlignCenter);
    scrollArea_->setWidget(face_);
    scrollArea_->setGeometry(rect());
    scrollArea_->show();
  } else {
    scrollArea_->takeWidget();
    face_->setParent(this);
    face_->setAutoFillBackground(false);
    delete scrollArea_;
    scrollArea_ = nullptr;
    face_->show();
  }
  if (focus != nullptr) focus->setFocus();
}

void FixedSizeDialog::FollowScreen() {
  QWindow* const window = windowHandle();
  if (window == nullptr || screenConnection_) return;
  const auto watch = [this](QScreen* screen) {
    disconnect(availableConnection_);
    if (screen != nullptr) {
      availableConnection_ =
          connect(screen, &QScreen::availableGeometryChanged, this, &FixedSizeDialog::FitToScreen);
    }
  };
  screenConnection_ = connect(window, &QWindow::screenChanged, this, [this, watch](QScreen* to) {
    watch(to);
    FitToScreen();
  });
  watch(window->screen());
}

void FixedSizeDialog::resizeEvent(QResizeEvent* event) {
  // A size imposed on the window (a maximise below a panel) may be smaller than the face.
  SetScrolled(width() < face_->width() || height() < face_->height());
  if (scrollArea_ != nullptr) {
    scrollArea_->setGeometry(rect());
  } else {
    const QSize spare = size() - face_->size();
    face_->move(std::max(0, spare.width() / 2), std::max(0, spare.height() / 2));
  }
  QDialog::resizeEvent(event);
}

void FixedSizeDialog::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  // The window system frames the window after it shows it: the first move tells the frame.
  if (isVisible()) FitToScreen();
}

}  // namespace kmr4150
