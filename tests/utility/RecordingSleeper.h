#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "platform/Sleeper.h"

namespace kmr4150::test {

// Records the pauses a command takes instead of waiting; onPause sees the state in each.
class RecordingSleeper final : public Sleeper {
 public:
  void Sleep(int ms, QWidget& keptPainted) override {
    pauses.push_back(ms);
    keptWidgets.push_back(&keptPainted);
    if (onPause) onPause();
  }

  std::vector<int> pauses;
  std::vector<QWidget*> keptWidgets;
  std::function<void()> onPause;
};

}  // namespace kmr4150::test
