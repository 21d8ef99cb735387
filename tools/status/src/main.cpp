#include <iostream>

#include "status_cli/StatusApp.h"

int main(int argc, char** argv) {
  return kmr4150::status::RunStatusApp(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                       std::cerr);
}
