#pragma once

// The MCU's side of the link for tests: a thread on the pseudo-terminal's master side that
// cuts request frames out of what the library sends, records them and answers each as the
// test scripted it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "FrameCodec.h"
#include "PseudoTerminal.h"

namespace kmr4150::mcu::test {

using Bytes = std::vector<std::uint8_t>;

// The wire bytes of a well-formed frame.
Bytes WireFrame(const FrameHeader& header, const Bytes& payload);

struct Request {
  FrameHeader header;
  Bytes payload;
  Bytes wire;  // as it came, markers included
};

class ScriptedMcu {
 public:
  // Wire bytes to send back for a request; empty sends nothing.
  using Responder = std::function<Bytes(const Request&)>;

  explicit ScriptedMcu(const PseudoTerminal& terminal);
  ~ScriptedMcu();
  ScriptedMcu(const ScriptedMcu&) = delete;
  ScriptedMcu& operator=(const ScriptedMcu&) = delete;

  void On(std::uint8_t commandClass, std::uint8_t command, Responder responder);
  // Answers the command with the same header and `payload`.
  void Answer(std::uint8_t commandClass, std::uint8_t command, Bytes payload);

  std::vector<Request> Requests() const;

 private:
  void Run();
  void Handle(const Bytes& raw);

  const PseudoTerminal& terminal_;
  mutable std::mutex mutex_;
  std::map<std::pair<std::uint8_t, std::uint8_t>, Responder> responders_;
  std::vector<Request> requests_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace kmr4150::mcu::test
