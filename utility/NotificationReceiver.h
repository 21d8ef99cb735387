#pragma once

#include <QObject>
#include <functional>

#include "NotificationRelay.h"
#include "platform/LocalClock.h"

namespace kmr4150 {

// A page's end of a notification relay, on the user-interface thread. The relay's sender
// (the device library's thread) only stamps the notification and posts a queued call here;
// the call takes what is pending and hands it to the page as one batch, in arrival order.
// Destroying the receiver detaches it, so nothing reaches a page that goes.
class NotificationReceiver final : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<void(const notify::PendingNotifications& batch)>;

  NotificationReceiver(notify::NotificationRelay& relay, const LocalClock& clock, Handler handler);
  ~NotificationReceiver() override;

  // Starts receiving: from now on the relay's notifications reach the handler.
  void Attach();
  // Stops receiving; when it returns, nothing more reaches the handler.
  void Detach();

 private:
  void Deliver();

  notify::NotificationRelay& relay_;
  const LocalClock& clock_;
  Handler handler_;
  // A handler may run a nested event loop (a message box); notifications that arrive
  // meanwhile wait until the outer delivery is over, so they keep their order.
  bool delivering_ = false;
  bool deferred_ = false;
};

}  // namespace kmr4150
