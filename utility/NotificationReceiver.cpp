#include "NotificationReceiver.h"

#include <QMetaObject>

namespace kmr4150 {

NotificationReceiver::NotificationReceiver(notify::NotificationRelay& relay,
                                           const LocalClock& clock, Handler handler)
    : relay_(relay), clock_(clock), handler_(std::move(handler)) {}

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
void NotificationReceiver::Detach() { relay_.Detach(); }

// One batch per call, so that a flood of notifications leaves room for the other events:
// what arrives meanwhile has posted its own call.
void NotificationReceiver::Deliver() {
  if (delivering_) {
    deferred_ = true;
    return;
  }
  delivering_ = true;
  const auto batch = relay_.TakePending();
  if (!batch.notifications.empty() || batch.dropped != 0) handler_(batch);
  delivering_ = false;
  if (deferred_) {
    deferred_ = false;
    QMetaObject::invokeMethod(this, &NotificationReceiver::Deliver, Qt::QueuedConnection);
  }
}

}  // namespace kmr4150
