/*
 * Runs the serving thread: bytes from the pseudo-terminal pass through the frame assembler, and
 * each complete frame is decoded, handed to the state machine and answered under the same header.
 * The mutex guards the machine, the fault plan and the counters, and is released before sleeping
 * or writing, so accessors do not wait on a slow line. The assembler, the pacers and the decoding
 * buffer are touched by the serving thread alone. A false result from HandleFrame or Answer ends
 * the loop.
 */
#include "mcu_sim/SimulatedMcu.h"

#include <poll.h>
#include <sys/prctl.h>

#include <exception>

namespace kmr4150::mcusim {

// The machine is built from options_, which works because options_ is declared before machine_.
SimulatedMcu::SimulatedMcu(SimulatedMcuOptions options)
    : options_(std::move(options)), machine_(options_.mcu) {}

// The thread must be joined before the members it uses go away.
SimulatedMcu::~SimulatedMcu() { Stop(); }

void SimulatedMcu::Start() {
  if (!thread_.joinable()) thread_ = std::thread(&SimulatedMcu::Serve, this);
}

void SimulatedMcu::Stop() {
  if (!thread_.joinable()) return;
  // Raised before the join, because the loop may be waiting on the line with no deadline.
  stopSignal_.Raise();
  thread_.join();
}

void SimulatedMcu::AddFault(const Fault& fault) {
  const std::lock_guard lock(mutex_);
  faults_.Add(fault);
}

void SimulatedMcu::LoadFlash(std::span<const std::uint8_t> contents) {
  const std::lock_guard lock(mutex_);
  machine_.Flash().Load(contents);
}

std::vector<std::uint8_t> SimulatedMcu::Flash() const {
  const std::lock_guard lock(mutex_);
  return machine_.Flash().Contents();
}

McuMode SimulatedMcu::Mode() const {
  const std::lock_guard lock(mutex_);
  return machine_.Mode();
}

bool SimulatedMcu::Finished() const {
  const std::lock_guard lock(mutex_);
  return machine_.Finished();
}

unsigned SimulatedMcu::Reboots() const {
  const std::lock_guard lock(mutex_);
  return machine_.Reboots();
}

unsigned SimulatedMcu::RequestsSeen(McuCommand command) const {
  const std::lock_guard lock(mutex_);
  return requestsSeen_[static_cast<std::size_t>(command)];
}

unsigned SimulatedMcu::AnswersSent() const {
  const std::lock_guard lock(mutex_);
  return answersSent_;
}

unsigned SimulatedMcu::FramesRejected() const {
  const std::lock_guard lock(mutex_);
  return framesRejected_;
}

SimulatedMcu::WireCounters SimulatedMcu::WireTraffic() const {
  const std::lock_guard lock(mutex_);
  return wire_;
}

std::string SimulatedMcu::Failure() const {
  const std::lock_guard lock(mutex_);
  return failure_;
}

// The count runs from construction, not from this call, so a number already reached returns at
// once. Dropped answers do not count.
bool SimulatedMcu::WaitForAnswers(unsigned count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return answerWritten_.wait_for(lock, timeout, [&] { return answersSent_ >= count; });
}

void SimulatedMcu::Serve() {
  // A device keeps its own time: the line's schedule should not drift by the kernel's default
  // 50 us of timer slack on every paced byte.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  try {
    std::array<std::uint8_t, 4096> chunk{};
    for (;;) {
      if (stopSignal_.WaitFor(pty_.MasterFd(), POLLIN, Clock::time_point::max()) ==
          StopSignal::Wait::kStopped) {
        return;
      }
      // Taken before the read, so that time spent reading and locking does not push the schedule
      // back.
      const Clock::time_point readAt = Clock::now();
      const std::size_t count = pty_.ReadAvailable(chunk);
      {
        const std::lock_guard lock(mutex_);
        wire_.bytesReceived += count;
      }
      // The whole chunk is scheduled as one run, which lets its byte index serve for CrossedAt
      // below.
      if (options_.paceAtLineRate) inbound_.Schedule(count, readAt);
      for (std::size_t i = 0; i < count; ++i) {
        // A chunk may end inside a frame or hold several; the assembler keeps a partial frame
        // until the next read.
        if (!assembler_.Push(chunk[i])) continue;
        // The MCU cannot act on a frame before its last byte has crossed the line.
        if (options_.paceAtLineRate && !stopSignal_.SleepUntil(inbound_.CrossedAt(i))) return;
        // Handled before the next byte is pushed, since a start marker clears the collected frame.
        if (!HandleFrame(assembler_.RawFrame())) return;
      }
    }
  } catch (const std::exception& error) {
    // An exception leaving the thread's function would terminate the process, so it is kept as
    // text for Failure.
    const std::lock_guard lock(mutex_);
    failure_ = error.what();
  }
}

// Returns false only when serving must end. A frame that does not decode or names no known command
// is counted and gets no answer, yet serving goes on.
bool SimulatedMcu::HandleFrame(std::span<const std::uint8_t> raw) {
  const std::optional<McuCommand> decodedCommand =
      mcu::DecodeFrame(raw, *decoded_) == mcu::kFrameDecoded ? CommandOf(decoded_->Header())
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
    // Requests are numbered from 1 for each command separately, and faults are matched against
    // that number.
    const unsigned request = ++requestsSeen_[static_cast<std::size_t>(command)];
    // The command takes effect before a fault is applied, so an update step whose answer is
    // dropped or damaged has still been carried out.
    reply = machine_.Handle(command, decoded_->Payload());
    fault = faults_.FaultFor(command, request);
  }
  if (reply.busyFor.count() > 0 && !stopSignal_.SleepUntil(Clock::now() + reply.busyFor))
    return false;
  return Answer(command, std::move(reply.payload), fault);
}

bool SimulatedMcu::Answer(McuCommand command, std::vector<std::uint8_t> payload,
                          const std::optional<Fault>& fault) {
  // The fallback kind is never acted on, because each test below first checks that there is a
  // fault.
  const FaultKind kind = fault ? fault->kind : FaultKind::kDropAnswer;
  // Neither the observer nor the answer count learns of a dropped answer.
  if (fault && kind == FaultKind::kDropAnswer) return true;
  if (fault && kind == FaultKind::kHangUp) {
    pty_.HangUp();
    return false;  // nothing more is served
  }
  if (fault && kind == FaultKind::kLateAnswer &&
      !stopSignal_.SleepUntil(Clock::now() + fault->lateBy))
    return false;
  // Only the header is left to send, encoded as a frame in the usual way.
  if (fault && kind == FaultKind::kWrongLength) payload.clear();

  const mcu::FrameHeader header = HeaderOf(command);
  std::vector<std::uint8_t> message{header.group, header.commandClass, header.command};
  message.insert(message.end(), payload.begin(), payload.end());
  // Sized for the longest encoding, then cut to the length EncodeFrame reports.
  std::vector<std::uint8_t> frame(mcu::EncodedFrameCapacity(message.size()));
  frame.resize(mcu::EncodeFrame(message, frame));
  // The middle byte is never a marker, so the frame still arrives, damaged.
  if (fault && kind == FaultKind::kFlipBit) frame[frame.size() / 2] ^= 0x01;

  if (fault && kind == FaultKind::kNoiseBefore) {
    std::vector<std::uint8_t> noise(fault->noiseLength);
    for (std::uint8_t& byte : noise) {
      // The state starts from a fixed seed and carries on from one noise fault to the next, so
      // equal runs give equal noise. The byte comes from bits 16 to 23, as the lowest bits of such
      // a generator repeat after few steps.
      noiseState_ = noiseState_ * 1103515245U + 12345U;
      byte = static_cast<std::uint8_t>(noiseState_ >> 16);
    }
    if (!Transmit(noise)) return false;
  }
  const std::optional<Clock::time_point> endMarkerAt = Transmit(frame);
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

std::optional<SimulatedMcu::Clock::time_point> SimulatedMcu::Transmit(
    std::span<const std::uint8_t> bytes) {
  {
    // Counted before writing, so a client that already holds the bytes does not find them missing
    // from the counter.
    const std::lock_guard lock(mutex_);
    wire_.bytesSent += bytes.size();
  }
  // A noise length of zero comes here, with no byte to wait for.
  if (bytes.empty()) return Clock::now();
  if (!options_.paceAtLineRate) {
    // Taken before the write, because the client may react before WriteFully returns.
    const Clock::time_point lastByteAt = Clock::now();
    if (!WriteFully(bytes)) return std::nullopt;
    return lastByteAt;
  }
  // Each byte goes into the line once it would have crossed it at the line rate.
  outbound_.Schedule(bytes.size(), Clock::now());
  std::size_t sent = 0;
  Clock::time_point lastByteAt{};
  // Sleeps until the next byte is due, then sends every byte whose time has come in one write, so
  // a late wake-up does not add up. If bytes are due at 1, 2, 3 and 4 ms and the thread wakes at
  // 3.2 ms, the first three go together and the fourth waits.
  while (sent < bytes.size()) {
    if (!stopSignal_.SleepUntil(outbound_.CrossedAt(sent))) return std::nullopt;
    // After the last pass this is the moment just before the final byte, which for a frame is its
    // end marker.
    lastByteAt = Clock::now();
    std::size_t due = sent + 1;
    while (due < bytes.size() && outbound_.CrossedAt(due) <= lastByteAt) ++due;
    if (!WriteFully(bytes.subspan(sent, due - sent))) return std::nullopt;
    sent = due;
  }
  return lastByteAt;
}

bool SimulatedMcu::WriteFully(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const std::size_t put = pty_.WriteSome(bytes);
    bytes = bytes.subspan(put);
    // Nothing was taken, so the queue is full; waiting for POLLOUT avoids spinning, and a stop
    // request still ends the wait.
    if (put == 0 && stopSignal_.WaitFor(pty_.MasterFd(), POLLOUT, Clock::time_point::max()) ==
                        StopSignal::Wait::kStopped) {
      return false;
    }
  }
  return true;
}

}  // namespace kmr4150::mcusim
