#include <cstdlib>
#include <iostream>
#include <optional>

#include "status_cli/ServiceFailure.h"

namespace {

std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  const kmr4150::status::ServiceRun run{Environment("SERVICE_RESULT"), Environment("EXIT_CODE"),
                                        Environment("EXIT_STATUS")};
  return kmr4150::status::RunStatusDown(std::vector<std::string>(argv + 1, argv + argc), run,
                                        std::cout, std::cerr);
}
