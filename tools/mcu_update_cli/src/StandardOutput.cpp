#include "mcu_update_cli/StandardOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "mcu_update_cli/ExitStatus.h"

namespace kmr4150::updater {

int CloseStandardOutput(int status, std::ostream& err) {
  errno = 0;
  std::cout.flush();
  bool failed = !std::cout.good();
  int error = errno;
  if (std::fflush(stdout) != 0) {
    failed = true;
    error = errno;
  }
  failed = failed || std::ferror(stdout) != 0;
  if (std::fclose(stdout) != 0) {
    failed = true;
    if (error == 0) error = errno;
  }
  if (!failed) return status;
  const ExitStatus& run = ExitStatusOf(static_cast<ExitCode>(status));
  err << "kmr4150-mcu-update: cannot write to standard output"
      << (error != 0 ? std::string(": ") + std::strerror(error) : std::string())
      << "; the results are lost (the run ended with status " << status << ", " << run.name
      << ")\n";
  return kExitOutputFailed;
}

}  // namespace kmr4150::updater
