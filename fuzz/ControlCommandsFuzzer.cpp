// Any bytes a client sends the board's control socket, in pieces of any size, cut into lines
// and run as commands: every line is within the limit, every answer is one line, "ok" or an
// error with its reason.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ControlCommands.h"
#include "ControlLines.h"
#include "ControlSocket.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kmr4150::board;
  if (size == 0) return 0;
  // The first byte chooses how the rest arrives: in pieces of 1 to 256 bytes.
  const std::size_t piece = static_cast<std::size_t>(data[0]) + 1;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  ControlLines lines(ControlSocket::kMaxLineLength);
  while (!bytes.empty()) {
    lines.Add(bytes.substr(0, piece));
    bytes.remove_prefix(std::min(piece, bytes.size()));
    while (const auto line = lines.Next()) {
      if (line->tooLong) {
        if (!line->text.empty()) std::abort();
        continue;
      }
      if (line->text.size() > ControlSocket::kMaxLineLength ||
          line->text.find('\n') != std::string::npos) {
        std::abort();
      }
      const std::string answer = RunControlLine(line->text);
      if (answer.find('\n') != std::string::npos) std::abort();
      if (answer != "ok" && !answer.starts_with("error: ")) std::abort();
    }
  }
  return 0;
}
