// The exported C interface: thin wrappers over the process's UpdateLibrary. No exception
// crosses it: whatever cannot be allocated turns into the export's documented failure.

#include <algorithm>
#include <optional>
#include <string>

#include "KMR4150_MCU_Update.h"
#include "UpdateLibrary.h"
#include "Utf16FileName.h"

using kmr4150::mcu::TheUpdateLibrary;

namespace {

// Copies the loaded image's version text, if it has one, into a caller's buffer of
// `size` characters: at most size - 1 of them, then a terminating zero.
template <typename Char>
void CopyVersionText(Char* out, std::int32_t size) {
  if (out == nullptr || size < 1) {
    return;
  }
  const auto version = TheUpdateLibrary().Session().VersionText();
  if (!version) {
    return;
  }
  const std::size_t count =
      std::min<std::size_t>(static_cast<std::size_t>(size) - 1, version->size());
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = static_cast<Char>((*version)[i]);  // each byte as it is, widened for char16_t
  }
  out[count] = 0;
}

// Runs `body`, or returns `failure` when it throws (in practice: memory or a thread could
// not be had).
template <typename Body>
std::int32_t Guarded(std::int32_t failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

}  // namespace

extern "C" {

void MCU_Update_Get_DLL_Version(int* major, int* minor) {
  if (major != nullptr && minor != nullptr) {
    *major = 1;
    *minor = 0;
  }
}

int32_t MCU_Update_Connect(void) {
  return Guarded(kMcuConnectNoThread, [] { return TheUpdateLibrary().Connect(); });
}

void MCU_Update_Disconnect(void) {
  Guarded(0, [] {
    TheUpdateLibrary().Disconnect();
    return 0;
  });
}

int32_t MCU_Update_LoadBinFile(const char* path, char* version, int32_t versionSize) {
  return Guarded(kMcuLoadOutOfMemory, [&]() -> int32_t {
    const int32_t result = TheUpdateLibrary().Session().LoadImage(path);
    if (result == kMcuLoaded) {
      CopyVersionText(version, versionSize);
    }
    return result;
  });
}

int32_t MCU_Update_LoadBinFile_W(const char16_t* path, char16_t* version, int32_t versionSize) {
  return Guarded(kMcuLoadOutOfMemory, [&]() -> int32_t {
    if (path == nullptr) {
      return kMcuLoadCannotOpen;
    }
    const std::optional<std::string> utf8Path = kmr4150::mcu::Utf16ToUtf8(path);
    if (!utf8Path) {
      return kMcuLoadCannotOpen;
    }
    const int32_t result = TheUpdateLibrary().Session().LoadImage(utf8Path->c_str());
    if (result == kMcuLoaded) {
      CopyVersionText(version, versionSize);
    }
    return result;
  });
}

int32_t MCU_Update_EnterUpdateModeAndEraseFlash(void) {
  return Guarded(kMcuEnterModeQueryFailed,
                 [] { return TheUpdateLibrary().Session().EnterUpdateModeAndEraseFlash(); });
}

int32_t MCU_Update_Start(void) {
  return Guarded(kMcuPassNoApplicationArea,
                 [] { return TheUpdateLibrary().Session().StartWritePass(); });
}

int32_t MCU_Update_DoUpdate(void) {
  return Guarded(kMcuBlockRefused, [] { return TheUpdateLibrary().Session().WriteNextBlock(); });
}

int32_t MCU_Update_IsUpdateFinish(int* percent) {
  return Guarded(kMcuPassInProgress,
                 [percent] { return TheUpdateLibrary().Session().WritePassFinished(percent); });
}

int32_t MCU_Update_Check_Start(void) {
  return Guarded(kMcuPassNoApplicationArea,
                 [] { return TheUpdateLibrary().Session().StartVerifyPass(); });
}

int32_t MCU_Update_DoCheck(void) {
  return Guarded(kMcuBlockReadBackFailed,
                 [] { return TheUpdateLibrary().Session().VerifyNextBlock(); });
}

int32_t MCU_Update_IsCheckFinish(int* percent) {
  return Guarded(kMcuPassInProgress,
                 [percent] { return TheUpdateLibrary().Session().VerifyPassFinished(percent); });
}

int32_t MCU_Update_Finish(void) {
  return Guarded(kMcuFinishCommandFailed, [] { return TheUpdateLibrary().Session().Finish(); });
}

int32_t MCU_Update_Reboot(void) {
  return Guarded(kMcuRebootRefused, [] { return TheUpdateLibrary().Session().Reboot(); });
}

}  // extern "C"
