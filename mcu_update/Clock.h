#pragma once

// Time source of the update library: the start handshake, the fixed pauses of the update
// sequence and the waits for answers. Whoever builds a link, senders or a session hands
// them their clock; tests hand in one that does not sleep.

#include <cstdint>

namespace kmr4150::mcu {

class ManualResetEvent;

class Clock {
 public:
  virtual ~Clock() = default;

  // Milliseconds since an arbitrary start; differences are taken unsigned, so wrapping is fine.
  virtual std::uint32_t NowMs() = 0;
  virtual void Sleep(std::uint32_t ms) = 0;
  // Sleeps `ms` unless `stop` is set first; true when it was. A clock that cannot be woken
  // looks at `stop` before it sleeps and after.
  virtual bool SleepUnless(ManualResetEvent& stop, std::uint32_t ms);
  // True when `event` is set within `timeoutMs`.
  virtual bool WaitFor(ManualResetEvent& event, std::uint32_t timeoutMs) = 0;
};

// The real clock.
Clock& SteadyClock();

}  // namespace kmr4150::mcu
