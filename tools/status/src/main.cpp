/*
 * Hands the arguments after the program name to RunStatusApp, then lets StandardOutput settle the
 * exit status once everything is written.
 */
#include <iostream>

#include "files/StandardOutput.h"
#include "status_cli/StatusApp.h"

int main(int argc, char** argv) {
  kmr4150::files::StandardOutput out;
  const int status = kmr4150::status::RunStatusApp(std::vector<std::string>(argv + 1, argv + argc),
                                                   out.Stream(), std::cerr);
  return out.Finish(status, "kmr4150-status", kmr4150::status::kExitBadArguments, std::cerr);
}
