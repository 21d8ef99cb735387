#pragma once

class QWidget;

namespace kmr4150 {

// A blocking pause on the user-interface thread, as a command that paces its device calls
// takes it. Nothing else runs meanwhile (no timer, no input), but the one widget that
// shows the command's progress keeps being painted. Tests put a recorder in its place.
class Sleeper {
 public:
  virtual ~Sleeper() = default;
  virtual void Sleep(int ms, QWidget& keptPainted) = 0;
};

class QtSleeper final : public Sleeper {
 public:
  // How often the kept widget is painted while the pause lasts.
  static constexpr int kRepaintPeriodMs = 50;

  void Sleep(int ms, QWidget& keptPainted) override;
};

}  // namespace kmr4150
