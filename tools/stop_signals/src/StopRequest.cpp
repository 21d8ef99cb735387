#include "stop_signals/StopRequest.h"

namespace kmr4150 {

StopRequest::Listening::~Listening() {
  const std::lock_guard lock(request_.mutex_);
  request_.action_ = nullptr;
}

void StopRequest::Request(int signal) {
  const std::lock_guard lock(mutex_);
  int none = 0;
  if (!signal_.compare_exchange_strong(none, signal)) return;
  if (action_) action_();
}

StopRequest::Listening StopRequest::Listen(std::function<void()> action) {
  const std::lock_guard lock(mutex_);
  action_ = std::move(action);
  if (Requested() && action_) action_();
  return Listening(*this);
}

}  // namespace kmr4150
