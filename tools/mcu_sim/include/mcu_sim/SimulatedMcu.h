#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "FrameCodec.h"
#include "mcu_sim/FaultPlan.h"
#include "mcu_sim/FrameAssembler.h"
#include "mcu_sim/LinePacer.h"
#include "mcu_sim/McuCommand.h"
#include "mcu_sim/McuStateMachine.h"
#include "mcu_sim/PseudoTerminal.h"
#include "mcu_sim/StopSignal.h"

namespace kmr4150::mcusim {

// Called on the serving thread once an answer has been written; `endMarkerAt` is the
// moment just before its end marker went into the line.
using AnswerObserver =
    std::function<void(McuCommand command, std::chrono::steady_clock::time_point endMarkerAt)>;

struct SimulatedMcuOptions {
  McuStateMachine::Settings mcu;
  bool paceAtLineRate = false;
  AnswerObserver onAnswerWritten;
};

// The MCU at the far end of a pseudo-terminal: serves the update protocol on a thread of
// its own, with optional line-rate pacing and deterministic fault injection. Every
// accessor may be called from any thread while it serves.
class SimulatedMcu {
 public:
  using Clock = std::chrono::steady_clock;
  struct WireCounters {
    std::uint64_t bytesReceived = 0;
    std::uint64_t bytesSent = 0;
  };

  explicit SimulatedMcu(SimulatedMcuOptions options = {});
  ~SimulatedMcu();
  SimulatedMcu(const SimulatedMcu&) = delete;
  SimulatedMcu& operator=(const SimulatedMcu&) = delete;

  void Start();
  void Stop();  // idempotent; the destructor stops too

  // The path a client opens as its serial port.
  const std::string& DevicePath() const { return pty_.DevicePath(); }

  void AddFault(const Fault& fault);
  void LoadFlash(std::span<const std::uint8_t> contents);

  std::vector<std::uint8_t> Flash() const;
  McuMode Mode() const;
  bool Finished() const;
  unsigned Reboots() const;
  unsigned RequestsSeen(McuCommand command) const;
  unsigned AnswersSent() const;
  unsigned FramesRejected() const;
  WireCounters WireTraffic() const;
  // Why the serving loop ended on its own; empty while it runs or after a clean stop.
  std::string Failure() const;

  // Waits until `count` answers in all have been written; false on time-out.
  bool WaitForAnswers(unsigned count, std::chrono::milliseconds timeout) const;

 private:
  void Serve();
  bool HandleFrame(std::span<const std::uint8_t> raw);
  bool Answer(McuCommand command, std::vector<std::uint8_t> payload,
              const std::optional<Fault>& fault);
  // Puts bytes on the line (paced when asked); returns when the last one went out, or
  // nothing when stopped first.
  std::optional<Clock::time_point> Transmit(std::span<const std::uint8_t> bytes);
  bool WriteFully(std::span<const std::uint8_t> bytes);

  SimulatedMcuOptions options_;
  PseudoTerminal pty_;
  StopSignal stopSignal_;
  FrameAssembler assembler_;
  LinePacer inbound_;
  LinePacer outbound_;
  std::unique_ptr<mcu::DecodedFrame> decoded_ = std::make_unique<mcu::DecodedFrame>();
  std::uint32_t noiseState_ = 0x2545F491;
  std::thread thread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable answerWritten_;
  McuStateMachine machine_;
  FaultPlan faults_;
  std::array<unsigned, kMcuCommandCount> requestsSeen_{};
  unsigned answersSent_ = 0;
  unsigned framesRejected_ = 0;
  WireCounters wire_;
  std::string failure_;
};

}  // namespace kmr4150::mcusim
