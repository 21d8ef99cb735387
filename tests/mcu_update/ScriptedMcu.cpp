#include "ScriptedMcu.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace kmr::mcu::test {

Bytes WireFrame(const FrameHeader& header, const Bytes& payload) {
  Bytes message{header.group, header.commandClass, header.command};
  message.insert(message.end(), payload.begin(), payload.end());
  Bytes wire(EncodedFrameCapacity(message.size()));
  wire.resize(EncodeFrame(message, wire));
  return wire;
}

ScriptedMcu::ScriptedMcu(const PseudoTerminal& terminal)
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

std::vector<Request> ScriptedMcu::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

void ScriptedMcu::Run() {
  Bytes raw;
  bool inFrame = false;
  while (!stop_) {
    pollfd entry{terminal_.MasterFd(), POLLIN, 0};
    if (poll(&entry, 1, 10) <= 0) {
      continue;
    }
    std::uint8_t buffer[4096];
    const ssize_t count = read(terminal_.MasterFd(), buffer, sizeof buffer);
    if (count <= 0) {
      std::this_thread::sleep_for(
          std::chrono::milliseconds(5));  // the library has the slave closed
      continue;
    }
    for (ssize_t i = 0; i < count; ++i) {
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
  {
    const std::lock_guard lock(mutex_);
    requests_.push_back(request);
    const auto found = responders_.find({request.header.commandClass, request.header.command});
    if (found != responders_.end()) {
      responder = found->second;
    }
  }
  if (responder) {
    const Bytes answer = responder(request);
    if (!answer.empty()) {
      terminal_.Write(answer);
    }
  }
}

}  // namespace kmr::mcu::test
