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
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "FrameCodec.h"
#include "LineIo.h"
#include "mcu_sim/PseudoTerminal.h"

namespace kmr4150::mcu::test {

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

  explicit ScriptedMcu(mcusim::PseudoTerminal& terminal);
  ~ScriptedMcu();
  ScriptedMcu(const ScriptedMcu&) = delete;
  ScriptedMcu& operator=(const ScriptedMcu&) = delete;

  void On(std::uint8_t commandClass, std::uint8_t command, Responder responder);
  // Answers the command with the same header and `payload`.
  void Answer(std::uint8_t commandClass, std::uint8_t command, Bytes payload);
  // Hangs the line up right after the next answer to the command (or right after the request,
  // when the responder sends nothing).
  void HangUpAfter(std::uint8_t commandClass, std::uint8_t command);
  // Hangs the line up now, and returns once it is done.
  void HangUp();

  std::vector<Request> Requests() const;
  // Answers written to the line so far (responders that sent nothing do not count).
  std::size_t AnswersWritten() const;
  // Requests the MCU has taken and left without an answer.
  std::size_t RequestsLeftUnanswered() const;

 private:
  void Run();
  void Handle(const Bytes& raw);

  mcusim::PseudoTerminal& terminal_;
  mutable std::mutex mutex_;
  std::condition_variable hungUp_;
  std::map<std::pair<std::uint8_t, std::uint8_t>, Responder> responders_;
  std::optional<std::pair<std::uint8_t, std::uint8_t>> hangUpAfter_;
  bool hangUpNow_ = false;
  bool lineHungUp_ = false;
  std::vector<Request> requests_;
  std::size_t answersWritten_ = 0;
  std::size_t unanswered_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace kmr4150::mcu::test
