#include "BoardConnection.h"

#include "KMR4150.h"

namespace kmr4150::settings {

BoardConnection::BoardConnection() : result_(Connect()) {}

BoardConnection::~BoardConnection() {
  if (Connected()) Disconnect();
}

std::string BoardConnection::Reason() const {
  return "cannot connect to the board (Connect returned " + std::to_string(result_) + ")";
}

}  // namespace kmr4150::settings
