// The connection to the board for a program's lifetime: connected when made, disconnected when
// it ends, so every way out of a command closes it.
#pragma once

#include <cstdint>
#include <string>

#include "DeviceResult.h"

namespace kmr4150::settings {

class BoardConnection {
 public:
  BoardConnection();
  ~BoardConnection();
  BoardConnection(const BoardConnection&) = delete;
  BoardConnection& operator=(const BoardConnection&) = delete;

  bool Connected() const { return Succeeded(result_); }
  // What Connect returned.
  std::int32_t Result() const { return result_; }
  // Why it is not connected: "cannot connect to the board (Connect returned 0)".
  std::string Reason() const;

 private:
  std::int32_t result_;
};

}  // namespace kmr4150::settings
