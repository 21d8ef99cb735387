#include "NotificationReceiver.h"

#include <QMetaObject>

namespace kmr4150 {

NotificationReceiver::NotificationReceiver(notify::NotificationRelay& relay,
                                           const LocalClock& clock, TimerService& timers,
                                           Handler handler)
    : relay_(relay), clock_(clock), timers_(timers), handler_(std::move(handler)) {}

NotificationReceiver::~NotificationReceiver() { Detach(); }

void NotificationReceiver::Attach() {
  relay_.Attach(
      // Posting an event never waits for the user-interface thread.
      [this] {
        QMetaObject::invokeMethod(this, &NotificationReceiver::Deliver, Qt::QueuedConnection);
      },
      [this] { return clock_.Now(); });
}

// Queued calls still posted to this object die with it.
void NotificationReceiver::Detach() {
  relay_.Detach();
  timers_.KillTimers(*this);
  resting_ = false;
  wokenMeanwhile_ = false;
}

// The relay wakes the receiver once for everything that arrives until the next batch is
// taken, so one wake that waits for the rest to end stands for all that come meanwhile.
void NotificationReceiver::Deliver() {
  if (delivering_ || resting_) {
    wokenMeanwhile_ = true;
    return;
  }
  delivering_ = true;
  const auto batch = relay_.TakePending();
  if (!batch.notifications.empty() || batch.dropped != 0) handler_(batch);
  delivering_ = false;
  resting_ = true;
  timers_.SetTimer(*this, kRestTimer, kRestMs);
}

void NotificationReceiver::OnTimer(int timerId) {
  timers_.KillTimer(*this, timerId);
  resting_ = false;
  if (wokenMeanwhile_) {
    wokenMeanwhile_ = false;
    Deliver();
  }
}

}  // namespace kmr4150
