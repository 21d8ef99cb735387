#include <iostream>

#include "files/StandardOutput.h"
#include "settings_cli/SettingsApp.h"

int main(int argc, char** argv) {
  kmr4150::files::StandardOutput out;
  const int status = kmr4150::settings::RunSettingsApp(
      std::vector<std::string>(argv + 1, argv + argc), out.Stream(), std::cerr);
  return out.Finish(status, "kmr4150-settings", kmr4150::settings::kExitBadProfile, std::cerr);
}
