#include <iostream>

#include "files/StandardOutput.h"
#include "settings_cli/SettingsApp.h"
#include "stop_signals/SignalStops.h"
#include "stop_signals/StopRequest.h"

int main(int argc, char** argv) {
  // The first stop signal ends an apply after the setting in flight; a second one at once.
  static kmr4150::StopRequest stop;
  kmr4150::StopOnSignals(stop);
  kmr4150::files::StandardOutput out;
  const int status = kmr4150::settings::RunSettingsApp(
      std::vector<std::string>(argv + 1, argv + argc), out.Stream(), std::cerr, stop);
  return out.Finish(status, "kmr4150-settings", kmr4150::settings::kExitBadProfile, std::cerr);
}
