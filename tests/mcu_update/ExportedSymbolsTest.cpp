/*
 * Runs nm on the built shared library and compares the names it defines for other programs with a
 * fixed list. The sets must be equal, so an extra name fails the test just as a missing one does.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

// Names the shared library defines in its dynamic symbol table.
std::set<std::string> DefinedDynamicSymbols(const std::string& library) {
  const std::string command = "nm -D --defined-only '" + library + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::set<std::string> names;
  // Without a pipe the set is empty, which fails the comparison instead of passing unnoticed.
  if (!pipe) {
    return names;
  }
  char line[1024];
  while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
    std::istringstream fields(line);
    std::string address;
    std::string type;
    std::string name;
    // A line counts only if it has all three columns: address, type and name.
    if (fields >> address >> type >> name) {
      names.insert(name);
    }
  }
  return names;
}

TEST(ExportedSymbolsTest, OnlyTheFourteenUpdateFunctionsAreVisible) {
  const std::set<std::string> expected{
      "MCU_Update_Get_DLL_Version", "MCU_Update_Connect",
      "MCU_Update_Disconnect",      "MCU_Update_LoadBinFile",
      "MCU_Update_LoadBinFile_W",   "MCU_Update_EnterUpdateModeAndEraseFlash",
      "MCU_Update_Start",           "MCU_Update_DoUpdate",
      "MCU_Update_IsUpdateFinish",  "MCU_Update_Check_Start",
      "MCU_Update_DoCheck",         "MCU_Update_IsCheckFinish",
      "MCU_Update_Finish",          "MCU_Update_Reboot"};
  EXPECT_EQ(DefinedDynamicSymbols(KMR_MCU_UPDATE_LIBRARY), expected);
}

}  // namespace
