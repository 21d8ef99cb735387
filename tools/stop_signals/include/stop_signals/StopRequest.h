#pragma once

#include <atomic>
#include <functional>
#include <mutex>

namespace kmr4150 {

// A request to stop a command (the updater, kmr4150-settings), from a signal or a test: which
// signal asked, and what must
// happen at once (a pause cut short, a wait ended) done on the thread that asks.
class StopRequest {
 public:
  // Undoes its Listen when it goes.
  class Listening {
   public:
    ~Listening();
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;

   private:
    friend class StopRequest;
    explicit Listening(StopRequest& request) : request_(request) {}
    StopRequest& request_;
  };

  // The first request counts; later ones change nothing. `signal` is SIGINT, SIGTERM or SIGHUP.
  void Request(int signal);
  bool Requested() const { return signal_.load() != 0; }
  // The signal that asked; 0 while none did.
  int Signal() const { return signal_.load(); }

  // `action` runs once a stop is requested (at once when it was already), on the requesting
  // thread, while the returned object lives. One action at a time.
  [[nodiscard]] Listening Listen(std::function<void()> action);

 private:
  std::atomic<int> signal_{0};
  std::mutex mutex_;
  std::function<void()> action_;
};

}  // namespace kmr4150
