// The exported C interface: the methods of one UpdateLibrary with the default options, which
// no other code can reach. Neither the instance nor its methods throw.

#include "KMR4150_MCU_Update.h"
#include "UpdateLibrary.h"

namespace {

kmr4150::mcu::UpdateLibrary& DefaultLibrary() noexcept {
  static kmr4150::mcu::UpdateLibrary library;
  return library;
}

}  // namespace

extern "C" {

void MCU_Update_Get_DLL_Version(int* major, int* minor) {
  if (major != nullptr && minor != nullptr) {
    *major = 1;
    *minor = 0;
  }
}

int32_t MCU_Update_Connect(void) { return DefaultLibrary().Connect(); }

void MCU_Update_Disconnect(void) { DefaultLibrary().Disconnect(); }

int32_t MCU_Update_LoadBinFile(const char* path, char* version, int32_t versionSize) {
  return DefaultLibrary().LoadBinFile(path, version, versionSize);
}

int32_t MCU_Update_LoadBinFile_W(const char16_t* path, char16_t* version, int32_t versionSize) {
  return DefaultLibrary().LoadBinFileW(path, version, versionSize);
}

int32_t MCU_Update_EnterUpdateModeAndEraseFlash(void) {
  return DefaultLibrary().EnterUpdateModeAndEraseFlash();
}

int32_t MCU_Update_Start(void) { return DefaultLibrary().Start(); }

int32_t MCU_Update_DoUpdate(void) { return DefaultLibrary().DoUpdate(); }

int32_t MCU_Update_IsUpdateFinish(int* percent) { return DefaultLibrary().IsUpdateFinish(percent); }

int32_t MCU_Update_Check_Start(void) { return DefaultLibrary().CheckStart(); }

int32_t MCU_Update_DoCheck(void) { return DefaultLibrary().DoCheck(); }

int32_t MCU_Update_IsCheckFinish(int* percent) { return DefaultLibrary().IsCheckFinish(percent); }

int32_t MCU_Update_Finish(void) { return DefaultLibrary().Finish(); }

int32_t MCU_Update_Reboot(void) { return DefaultLibrary().Reboot(); }

}  // extern "C"
