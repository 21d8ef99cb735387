#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/MessageBoxPresenter.h"

namespace kmr4150::test {

// Records the message boxes the program would show, with their owner.
class RecordingMessageBoxes final : public MessageBoxPresenter {
 public:
  struct Shown {
    QWidget* owner;
    QString text;
  };

  void Show(QWidget* owner, const QString& text) override {
    shown.push_back({owner, text});
    if (whileShown) whileShown();
  }

  std::vector<Shown> shown;
  // Runs while a box is open, as the events a real box's own loop would handle.
  std::function<void()> whileShown;
};

}  // namespace kmr4150::test
