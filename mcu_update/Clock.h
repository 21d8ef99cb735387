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
  // True when `event` is set within `timeoutMs`.
  virtual bool WaitFor(ManualResetEvent& event, std::uint32_t timeoutMs) = 0;
};

// The real clock.
Clock& SteadyClock();

}  // namespace kmr4150::mcu
