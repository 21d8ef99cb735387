#pragma once

// Moving bytes through the MCU's end of a pseudo-terminal in tests, blocking until done.

#include <chrono>
#include <cstdint>
#include <vector>

#include "mcu_sim/PseudoTerminal.h"

namespace kmr4150::mcu::test {

using Bytes = std::vector<std::uint8_t>;

// Sends all of `bytes` towards the library; fails the test when the line refuses them.
void SendToLibrary(mcusim::PseudoTerminal& terminal, const Bytes& bytes);
// What the library sent, until `count` bytes came or `timeout` passed.
Bytes ReceiveFromLibrary(mcusim::PseudoTerminal& terminal, std::size_t count,
                         std::chrono::milliseconds timeout);

}  // namespace kmr4150::mcu::test
