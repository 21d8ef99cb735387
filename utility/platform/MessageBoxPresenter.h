#pragma once

class QString;
class QWidget;

namespace kmr4150 {

// Every message box of the program: owned by a window, the program's name as
// caption and an OK button. Tests put a recorder in its place.
class MessageBoxPresenter {
 public:
  virtual ~MessageBoxPresenter() = default;
  virtual void Show(QWidget* owner, const QString& text) = 0;
};

class QtMessageBoxPresenter final : public MessageBoxPresenter {
 public:
  void Show(QWidget* owner, const QString& text) override;
};

}  // namespace kmr4150
