#include <iostream>

#include "settings_cli/SettingsApp.h"

int main(int argc, char** argv) {
  return kmr4150::settings::RunSettingsApp(std::vector<std::string>(argv + 1, argv + argc),
                                           std::cout, std::cerr);
}
