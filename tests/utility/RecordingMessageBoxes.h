#pragma once

#include <QString>
#include <QWidget>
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

  void Show(QWidget* owner, const QString& text) override { shown.push_back({owner, text}); }

  std::vector<Shown> shown;
};

}  // namespace kmr4150::test
