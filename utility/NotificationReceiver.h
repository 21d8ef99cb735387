#pragma once

#include <QObject>
#include <functional>

#include "NotificationRelay.h"
#include "platform/LocalClock.h"
#include "platform/TimerService.h"

namespace kmr4150 {

// A page's end of a notification relay, on the user-interface thread. The relay's sender
// (the device library's thread) only stamps the notification and posts a queued call here;
// the call takes what is pending and hands it to the page as one batch, in arrival order.
// Destroying the receiver detaches it, so nothing reaches a page that goes.
//
// After each batch the receiver rests for kRestMs: what arrives meanwhile waits in the relay
// (bounded, merged under a storm) and goes as the next batch when the rest is over. At normal
// rates every notification still goes at once; under a storm the page's work, its painting
// and its journal lines come at most kRestMs apart, and the window keeps time for its input.
class NotificationReceiver final : public QObject, private TimerTarget {
  Q_OBJECT

 public:
  static constexpr int kRestMs = 50;

  using Handler = std::function<void(const notify::PendingNotifications& batch)>;

  NotificationReceiver(notify::NotificationRelay& relay, const LocalClock& clock,
                       TimerService& timers, Handler handler);
  ~NotificationReceiver() override;

  // Starts receiving: from now on the relay's notifications reach the handler.
  void Attach();
  // Stops receiving; when it returns, nothing more reaches the handler.
  void Detach();

 private:
  static constexpr int kRestTimer = 1;

  void Deliver();
  void OnTimer(int timerId) override;

  notify::NotificationRelay& relay_;
  const LocalClock& clock_;
  TimerService& timers_;
  Handler handler_;
  // A handler may run a nested event loop (a message box); notifications that arrive
  // meanwhile, like those during a rest, wait until the rest after it, so they keep their order.
  bool delivering_ = false;
  bool resting_ = false;
  bool wokenMeanwhile_ = false;
};

}  // namespace kmr4150
