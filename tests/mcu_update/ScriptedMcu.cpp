#include "ScriptedMcu.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>

namespace kmr4150::mcu::test {

Bytes WireFrame(const FrameHeader& header, const Bytes& payload) {
  Bytes message{header.group, header.commandClass, header.command};
  message.insert(message.end(), payload.begin(), payload.end());
  Bytes wire(EncodedFrameCapacity(message.size()));
  wire.resize(EncodeFrame(message, wire));
  return wire;
}

ScriptedMcu::ScriptedMcu(mcusim::PseudoTerminal& terminal)
    : terminal_(terminal), thread_([this] { Run(); }) {}

ScriptedMcu::~ScriptedMcu() {
  stop_ = true;
  thread_.join();
}

void ScriptedMcu::On(std::uint8_t commandClass, std::uint8_t command, Responder responder) {
  const std::lock_guard lock(mutex_);
  responders_[{commandClass, command}] = std::move(responder);
}

void ScriptedMcu::Answer(std::uint8_t commandClass, std::uint8_t command, Bytes payload) {
  On(commandClass, command,
     [payload](const Request& request) { return WireFrame(request.header, payload); });
}

void ScriptedMcu::HangUpAfter(std::uint8_t commandClass, std::uint8_t command) {
  const std::lock_guard lock(mutex_);
  hangUpAfter_ = {commandClass, command};
}

void ScriptedMcu::HangUp() {
  std::unique_lock lock(mutex_);
  hangUpNow_ = true;
  hungUp_.wait(lock, [this] { return lineHungUp_; });
}

std::vector<Request> ScriptedMcu::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t ScriptedMcu::AnswersWritten() const {
  const std::lock_guard lock(mutex_);
  return answersWritten_;
}

std::size_t ScriptedMcu::RequestsLeftUnanswered() const {
  const std::lock_guard lock(mutex_);
  return unanswered_;
}

void ScriptedMcu::Run() {
  Bytes raw;
  bool inFrame = false;
  std::array<std::uint8_t, 4096> buffer{};
  while (!stop_) {
    {
      // The terminal is touched by this thread alone, so the hang-up happens here.
      const std::lock_guard lock(mutex_);
      if (hangUpNow_ && !lineHungUp_) {
        terminal_.HangUp();
        lineHungUp_ = true;
        hungUp_.notify_all();
      }
      if (lineHungUp_) {
        continue;
      }
    }
    pollfd entry{terminal_.MasterFd(), POLLIN, 0};
    if (poll(&entry, 1, 10) <= 0) {
      continue;
    }
    const std::size_t count = terminal_.ReadAvailable(buffer);
    if (count == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the library has it closed
      continue;
    }
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t byte = buffer[i];
      if (byte == kFrameStart) {
        raw.clear();
        inFrame = true;
      } else if (byte == kFrameEnd && inFrame) {
        Handle(raw);
        inFrame = false;
      } else if (inFrame) {
        raw.push_back(byte);
      }
    }
  }
}

void ScriptedMcu::Handle(const Bytes& raw) {
  DecodedFrame decoded;
  Request request;
  // Sized once and filled: growing the vector element by element here trips a false
  // -Warray-bounds in GCC 12's optimiser.
  request.wire.resize(raw.size() + 2);
  request.wire.front() = kFrameStart;
  std::copy(raw.begin(), raw.end(), request.wire.begin() + 1);
  request.wire.back() = kFrameEnd;
  if (DecodeFrame(raw, decoded) == kFrameDecoded) {
    request.header = decoded.Header();
    request.payload.assign(decoded.Payload().begin(), decoded.Payload().end());
  }
  Responder responder;
  bool hangUp = false;
  {
    const std::lock_guard lock(mutex_);
    requests_.push_back(request);
    const std::pair key{request.header.commandClass, request.header.command};
    const auto found = responders_.find(key);
    if (found != responders_.end()) {
      responder = found->second;
    }
    hangUp = hangUpAfter_ == key;
  }
  const Bytes answer = responder ? responder(request) : Bytes{};
  if (!answer.empty()) {
    SendToLibrary(terminal_, answer);
  }
  {
    const std::lock_guard lock(mutex_);
    ++(answer.empty() ? unanswered_ : answersWritten_);
  }
  if (hangUp) {
    // Gives the library the time to read what came before the hang-up.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::lock_guard lock(mutex_);
    hangUpNow_ = true;
  }
}

}  // namespace kmr4150::mcu::test
