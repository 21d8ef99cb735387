#pragma once

#include <QDBusConnection>
#include <QObject>
#include <chrono>
#include <optional>

namespace kmr4150 {

// One utility per board: two would both talk to the board and both suspend the computer on
// one press of the sleep key. The first program to start holds a name on the session bus; a
// later one asks it to bring its window to the front and ends. Without a session bus every
// program runs on its own, as before.
class SingleInstance final : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "io.github.kmr4150.KMR4150_Utility")

 public:
  static constexpr char kServiceName[] = "io.github.kmr4150.KMR4150_Utility";
  static constexpr char kObjectPath[] = "/io/github/kmr4150/KMR4150_Utility";
  // How long a later program waits for the running one to answer.
  static constexpr std::chrono::milliseconds kAnswerTimeout{10'000};

  explicit SingleInstance(QDBusConnection bus,
                          std::chrono::milliseconds answerTimeout = kAnswerTimeout);

  // nullopt: this program runs (it holds the name now, or there is no session bus). Otherwise
  // the program's exit status once it has handed over: 0 when the running utility took the
  // request, 1 when it did not answer in time or refused (said on standard error).
  std::optional<int> ClaimOrHandOver();

 public Q_SLOTS:
  // The request a later program makes: the main window comes to the front.
  Q_SCRIPTABLE void Activate();

 private:
  QDBusConnection bus_;
  std::chrono::milliseconds answerTimeout_;
};

}  // namespace kmr4150
