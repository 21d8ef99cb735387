#include "mcu_sim/SimulatedMcu.h"

#include <poll.h>

#include <exception>

namespace kmr::mcusim {

SimulatedMcu::SimulatedMcu(SimulatedMcuOptions options)
    : options_(std::move(options)), machine_(options_.mcu) {}

SimulatedMcu::~SimulatedMcu() { stop(); }

void SimulatedMcu::start() {
  if (!thread_.joinable()) thread_ = std::thread(&SimulatedMcu::serve, this);
}

void SimulatedMcu::stop() {
  if (!thread_.joinable()) return;
  stopSignal_.raise();
  thread_.join();
}

void SimulatedMcu::addFault(const Fault& fault) {
  const std::lock_guard lock(mutex_);
  faults_.add(fault);
}

void SimulatedMcu::loadFlash(std::span<const std::uint8_t> contents) {
  const std::lock_guard lock(mutex_);
  machine_.flash().load(contents);
}

std::vector<std::uint8_t> SimulatedMcu::flash() const {
  const std::lock_guard lock(mutex_);
  return machine_.flash().contents();
}

McuMode SimulatedMcu::mode() const {
  const std::lock_guard lock(mutex_);
  return machine_.mode();
}

bool SimulatedMcu::finished() const {
  const std::lock_guard lock(mutex_);
  return machine_.finished();
}

unsigned SimulatedMcu::reboots() const {
  const std::lock_guard lock(mutex_);
  return machine_.reboots();
}

unsigned SimulatedMcu::requestsSeen(McuCommand command) const {
  const std::lock_guard lock(mutex_);
  return requestsSeen_[static_cast<std::size_t>(command)];
}

unsigned SimulatedMcu::answersSent() const {
  const std::lock_guard lock(mutex_);
  return answersSent_;
}

unsigned SimulatedMcu::framesRejected() const {
  const std::lock_guard lock(mutex_);
  return framesRejected_;
}

SimulatedMcu::WireCounters SimulatedMcu::wireCounters() const {
  const std::lock_guard lock(mutex_);
  return wire_;
}

std::string SimulatedMcu::failure() const {
  const std::lock_guard lock(mutex_);
  return failure_;
}

bool SimulatedMcu::waitForAnswers(unsigned count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return answerWritten_.wait_for(lock, timeout, [&] { return answersSent_ >= count; });
}

void SimulatedMcu::serve() {
  try {
    std::array<std::uint8_t, 4096> chunk{};
    for (;;) {
      if (stopSignal_.waitFor(pty_.masterFd(), POLLIN, Clock::time_point::max()) ==
          StopSignal::Wait::Stopped) {
        return;
      }
      const Clock::time_point readAt = Clock::now();
      const std::size_t count = pty_.readAvailable(chunk);
      {
        const std::lock_guard lock(mutex_);
        wire_.bytesReceived += count;
      }
      if (options_.paceAtLineRate) inbound_.schedule(count, readAt);
      for (std::size_t i = 0; i < count; ++i) {
        if (!assembler_.push(chunk[i])) continue;
        // The MCU cannot act on a frame before its last byte has crossed the line.
        if (options_.paceAtLineRate && !stopSignal_.sleepUntil(inbound_.crossedAt(i))) return;
        if (!handleFrame(assembler_.rawFrame())) return;
      }
    }
  } catch (const std::exception& error) {
    const std::lock_guard lock(mutex_);
    failure_ = error.what();
  }
}

bool SimulatedMcu::handleFrame(std::span<const std::uint8_t> raw) {
  const std::optional<McuCommand> decodedCommand =
      mcu::DecodeFrame(raw, *decoded_) == mcu::kFrameDecoded ? commandOf(decoded_->Header())
                                                             : std::nullopt;
  // Taken out of the optional once checked: GCC's -Os optimiser otherwise reports the optional
  // as maybe uninitialised where it is read after the lock.
  McuCommand command{};
  McuStateMachine::Answer reply;
  std::optional<Fault> fault;
  {
    const std::lock_guard lock(mutex_);
    if (!decodedCommand) {
      ++framesRejected_;
      return true;
    }
    command = *decodedCommand;
    const unsigned request = ++requestsSeen_[static_cast<std::size_t>(command)];
    reply = machine_.handle(command, decoded_->Payload());
    fault = faults_.faultFor(command, request);
  }
  if (reply.busyFor.count() > 0 && !stopSignal_.sleepUntil(Clock::now() + reply.busyFor))
    return false;
  return answer(command, std::move(reply.payload), fault);
}

bool SimulatedMcu::answer(McuCommand command, std::vector<std::uint8_t> payload,
                          const std::optional<Fault>& fault) {
  const FaultKind kind = fault ? fault->kind : FaultKind::DropAnswer;
  if (fault && kind == FaultKind::DropAnswer) return true;
  if (fault && kind == FaultKind::LateAnswer &&
      !stopSignal_.sleepUntil(Clock::now() + fault->lateBy))
    return false;
  if (fault && kind == FaultKind::WrongLength) payload.clear();

  const mcu::FrameHeader header = headerOf(command);
  std::vector<std::uint8_t> message{header.group, header.commandClass, header.command};
  message.insert(message.end(), payload.begin(), payload.end());
  std::vector<std::uint8_t> frame(mcu::EncodedFrameCapacity(message.size()));
  frame.resize(mcu::EncodeFrame(message, frame));
  // The middle byte is never a marker, so the frame still arrives, damaged.
  if (fault && kind == FaultKind::FlipBit) frame[frame.size() / 2] ^= 0x01;

  if (fault && kind == FaultKind::NoiseBefore) {
    std::vector<std::uint8_t> noise(fault->noiseLength);
    for (std::uint8_t& byte : noise) {
      noiseState_ = noiseState_ * 1103515245U + 12345U;
      byte = static_cast<std::uint8_t>(noiseState_ >> 16);
    }
    if (!transmit(noise)) return false;
  }
  const std::optional<Clock::time_point> endMarkerAt = transmit(frame);
  if (!endMarkerAt) return false;
  // The observer runs before the count moves, so whoever waits for the count sees its effects.
  if (options_.onAnswerWritten) options_.onAnswerWritten(command, *endMarkerAt);
  {
    const std::lock_guard lock(mutex_);
    ++answersSent_;
  }
  answerWritten_.notify_all();
  return true;
}

std::optional<SimulatedMcu::Clock::time_point> SimulatedMcu::transmit(
    std::span<const std::uint8_t> bytes) {
  {
    const std::lock_guard lock(mutex_);
    wire_.bytesSent += bytes.size();
  }
  if (bytes.empty()) return Clock::now();
  if (!options_.paceAtLineRate) {
    const Clock::time_point lastByteAt = Clock::now();
    if (!writeFully(bytes)) return std::nullopt;
    return lastByteAt;
  }
  // Each byte goes into the line once it would have crossed it at the line rate.
  outbound_.schedule(bytes.size(), Clock::now());
  std::size_t sent = 0;
  Clock::time_point lastByteAt{};
  while (sent < bytes.size()) {
    if (!stopSignal_.sleepUntil(outbound_.crossedAt(sent))) return std::nullopt;
    lastByteAt = Clock::now();
    std::size_t due = sent + 1;
    while (due < bytes.size() && outbound_.crossedAt(due) <= lastByteAt) ++due;
    if (!writeFully(bytes.subspan(sent, due - sent))) return std::nullopt;
    sent = due;
  }
  return lastByteAt;
}

bool SimulatedMcu::writeFully(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const std::size_t put = pty_.writeSome(bytes);
    bytes = bytes.subspan(put);
    if (put == 0 && stopSignal_.waitFor(pty_.masterFd(), POLLOUT, Clock::time_point::max()) ==
                        StopSignal::Wait::Stopped) {
      return false;
    }
  }
  return true;
}

}  // namespace kmr::mcusim
