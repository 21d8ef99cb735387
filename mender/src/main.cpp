// One program under three names: the update modules kmr4150-mcu-firmware and kmr4150-settings
// (Mender calls them as NAME STATE FILES-TREE) and the inventory script
// mender-inventory-kmr4150.

#include <csignal>
#include <iostream>
#include <string>

#include "FirmwareModule.h"
#include "Inventory.h"
#include "SettingsModule.h"

int main(int argc, char** argv) {
  using namespace kmr4150::mender;
  // A closed standard output is a failed write, reported by the status, never a death.
  std::signal(SIGPIPE, SIG_IGN);
  std::string name = argc > 0 ? argv[0] : "";
  name = name.substr(name.find_last_of('/') + 1);
  if (name == kInventoryName) return RunInventory();
  const bool firmware = name == kFirmwareModuleName;
  if (!firmware && name != kSettingsModuleName) {
    std::cerr << "kmr4150-mender: run as " << kFirmwareModuleName << ", " << kSettingsModuleName
              << " or " << kInventoryName << ", not as '" << name << "'" << std::endl;
    return 2;
  }
  if (argc != 3) {
    std::cerr << name << ": usage: " << name << " STATE FILES-TREE (an update module of Mender)"
              << std::endl;
    return 2;
  }
  const PayloadTree tree(argv[2]);
  return firmware ? RunFirmwareModule(argv[1], tree) : RunSettingsModule(argv[1], tree);
}
