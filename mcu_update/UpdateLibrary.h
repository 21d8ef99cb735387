#pragma once

// Everything the library keeps between calls, one instance per process: the link, the
// answer slots it fills, the command senders and the update session.

#include <cstdint>

#include "AnswerSlots.h"
#include "CommandSenders.h"
#include "SerialLink.h"
#include "UpdateSession.h"

namespace kmr4150::mcu {

class UpdateLibrary {
 public:
  // The process's instance takes its device path and clock from LibraryOverrides.h.
  UpdateLibrary();

  std::int32_t Connect() { return link_.Connect(); }
  // Closes the link and frees the image.
  void Disconnect();

  SerialLink& Link() { return link_; }
  CommandSenders& Commands() { return commands_; }
  UpdateSession& Session() { return session_; }

 private:
  AnswerSlots slots_;
  SerialLink link_;
  CommandSenders commands_;
  UpdateSession session_;
};

// The process's instance behind the exported functions.
UpdateLibrary& TheUpdateLibrary();

}  // namespace kmr4150::mcu
