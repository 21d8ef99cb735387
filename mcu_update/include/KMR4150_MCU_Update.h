/*
 * KMR4150_MCU_Update: replaces the firmware of the KMR4150's MCU over its serial line.
 *
 * A client drives an update one step per call so that it can show progress between blocks:
 */
/* clang-format off */
/*
 *   MCU_Update_Connect();
 *   MCU_Update_LoadBinFile(path, version, sizeof version);   (needs no link; may come first)
 *   MCU_Update_EnterUpdateModeAndEraseFlash();
 *   MCU_Update_Start();
 *   do MCU_Update_DoUpdate(); while (MCU_Update_IsUpdateFinish(&percent) == kMcuPassInProgress);
 *   MCU_Update_Check_Start();
 *   do MCU_Update_DoCheck(); while (MCU_Update_IsCheckFinish(&percent) == kMcuPassInProgress);
 *   MCU_Update_Finish();
 *   MCU_Update_Reboot();
 *   MCU_Update_Disconnect();
 */
/* clang-format on */
/*
 * (Each call's result is checked, of course; a failed block may be tried again.)
 *
 * The library does not enforce this order beyond the checks listed with each function.
 * A failed MCU_Update_DoUpdate or MCU_Update_DoCheck changes no counter, so calling it again
 * retries the same block. After MCU_Update_Disconnect the image must be loaded again.
 *
 * Serial line: the MCU's port (COM5 on the original platform) is fixed at build time. By
 * default it is /dev/ttyS4; a build for another device sets the CMake cache variable
 * KMR_MCU_SERIAL_DEVICE (for example /dev/ttyUSB0 or a udev alias). The line runs at
 * 115200 baud, 8 data bits, no parity, one stop bit, no flow control, DTR and RTS off, and
 * the port is held exclusively while connected; its earlier settings are restored on close.
 * When the line hangs up (the device is unplugged or its other end closes, or a write to it
 * fails) the link is closed: every waiting and later command fails at once until the next
 * MCU_Update_Connect.
 *
 * Firmware image: a raw copy of the MCU's flash, file offset X standing for flash address
 * 0x08000000 + X. The 8 bytes at offset 0xFFE0 are the version text; the 16 bytes there are
 * the information block written by MCU_Update_Finish; everything from offset 0x10000 on is
 * written and verified in blocks of 1024 bytes.
 *
 * Threads: every function may be called from any thread. The MCU commands go out one at a
 * time; the image stays alive while a block is written or verified from it even if another
 * thread disconnects or loads another image, and the progress queries may be called at any
 * time. Still, one thread is expected to drive an update: two threads advancing the same
 * pass share its blocks between them.
 *
 * Every function returns a result code (1 is success; the codes of each function are named
 * below) and never throws. The library writes nothing anywhere except a
 * "Read error: <reason>" line on standard error when reading an image file fails part way.
 * The header compiles as C (C11) and C++.
 */
#ifndef KMR4150_MCU_UPDATE_H
#define KMR4150_MCU_UPDATE_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h> /* char16_t */
#endif

#if defined(__GNUC__)
#define KMR_MCU_UPDATE_API __attribute__((visibility("default")))
#else
#define KMR_MCU_UPDATE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Results of MCU_Update_Connect. */
enum McuConnectResult {
  kMcuConnected = 1,
  /* The port cannot be opened (missing, or held by another opener) or configured. */
  kMcuConnectPortUnavailable = -1,
  /* The receive thread cannot be created. */
  kMcuConnectNoThread = -5
};

/* Results of MCU_Update_LoadBinFile and MCU_Update_LoadBinFile_W. */
enum McuLoadResult {
  kMcuLoaded = 1,
  kMcuLoadCannotOpen = 0,
  kMcuLoadEmptyFile = -1,
  /* The file cannot be positioned back to its start after counting. */
  kMcuLoadCannotRewind = -2,
  /* The image cannot be held in memory. */
  kMcuLoadOutOfMemory = -3,
  /* A FIFO, a device, a directory...: refused before anything is read. */
  kMcuLoadNotARegularFile = -4,
  /* Larger than 16 MiB, far more than any MCU of the family holds. */
  kMcuLoadTooLarge = -5
};

/* Results of MCU_Update_EnterUpdateModeAndEraseFlash. */
enum McuEnterResult {
  kMcuEntered = 1,
  /* The first mode query failed. */
  kMcuEnterModeQueryFailed = -1,
  /* Switching to update mode failed, or the mode query after the switch did. */
  kMcuEnterSwitchFailed = -21,
  kMcuEnterEraseFailed = -22,
  kMcuEnterAuthorisationRefused = -23,
  /* The MCU reports a mode other than update mode. */
  kMcuEnterWrongMode = -24
};

/* Results of MCU_Update_Start and MCU_Update_Check_Start. */
enum McuPassStartResult {
  kMcuPassStarted = 1,
  /* The image holds nothing beyond its first 65536 bytes. */
  kMcuPassNoApplicationArea = -1
};

/* Results of MCU_Update_DoUpdate and MCU_Update_DoCheck. */
enum McuBlockResult {
  kMcuBlockDone = 1,
  kMcuBlockNoImage = -21,
  kMcuBlockNothingLeft = -22,
  /* Write: the MCU did not accept the block. Verify: the block differs from the image. */
  kMcuBlockRefused = -23,
  /* Verify only: the image was freed (or replaced) while the block was read back. */
  kMcuBlockImageFreed = -24,
  /* Verify only: the read-back failed, or the MCU sent fewer bytes than the block holds. */
  kMcuBlockReadBackFailed = -25
};

/* Results of MCU_Update_IsUpdateFinish and MCU_Update_IsCheckFinish. */
enum McuPassProgress { kMcuPassComplete = 1, kMcuPassInProgress = 0 };

/* Results of MCU_Update_Finish. */
enum McuFinishResult {
  kMcuFinished = 1,
  /* The finish command failed. */
  kMcuFinishCommandFailed = -1,
  /* The finish-state query failed. */
  kMcuFinishStateQueryFailed = -2,
  /* No image loaded, or the information block was not accepted. */
  kMcuFinishInfoBlockRefused = -3
};

/* Results of MCU_Update_Reboot. */
enum McuRebootResult {
  kMcuRebootAccepted = 1,
  /* Refused, unanswered, or the link is closed. */
  kMcuRebootRefused = 0
};

/* Library version: writes major 1 and minor 0 when both pointers are non-null; writes nothing
 * otherwise. */
KMR_MCU_UPDATE_API void MCU_Update_Get_DLL_Version(int* major, int* minor);

/* Opens the serial line and starts the receive thread (McuConnectResult). Connecting again
 * reopens the line. */
KMR_MCU_UPDATE_API int32_t MCU_Update_Connect(void);

/* Stops the receive thread, closes the line and frees the loaded image. Harmless when not
 * connected. */
KMR_MCU_UPDATE_API void MCU_Update_Disconnect(void);

/* Loads a firmware image file (McuLoadResult) and copies its version text (the bytes at offset
 * 0xFFE0, at most versionSize - 1 of them and at most 8, unchanged, then a terminating zero)
 * into `version`. The version buffer is left untouched when the image is 65512 bytes or
 * shorter, when `version` is null or when `versionSize` is below 1. A failed load keeps the
 * image loaded before it. */
KMR_MCU_UPDATE_API int32_t MCU_Update_LoadBinFile(const char* path, char* version,
                                                  int32_t versionSize);

/* As MCU_Update_LoadBinFile, with a UTF-16 path (converted to UTF-8 for the file system) and a
 * UTF-16 version buffer: each version byte is widened to one 16-bit character, then a 16-bit zero.
 */
KMR_MCU_UPDATE_API int32_t MCU_Update_LoadBinFile_W(const char16_t* path, char16_t* version,
                                                    int32_t versionSize);

/* Brings the MCU into update mode (waiting 5 s after the switch), authorises the update and
 * erases the application flash, which may take up to 20 s (McuEnterResult). It stops at the
 * first failing step; a failure after the switch leaves the MCU in update mode. */
KMR_MCU_UPDATE_API int32_t MCU_Update_EnterUpdateModeAndEraseFlash(void);

/* Prepares the write pass from the first application block (McuPassStartResult). Needs no
 * link. */
KMR_MCU_UPDATE_API int32_t MCU_Update_Start(void);

/* Writes the next 1024-byte block, the last one padded with zeros (McuBlockResult). */
KMR_MCU_UPDATE_API int32_t MCU_Update_DoUpdate(void);

/* Progress of the write pass into `percent`, which is required (nothing is stored when it is
 * null): complete (percent 100, also before any MCU_Update_Start) or in progress (percent of
 * the bytes written, rounded down). McuPassProgress. */
KMR_MCU_UPDATE_API int32_t MCU_Update_IsUpdateFinish(int* percent);

/* Prepares the verify pass (McuPassStartResult). Needs no link. */
KMR_MCU_UPDATE_API int32_t MCU_Update_Check_Start(void);

/* Reads the next block back and compares it with the image (McuBlockResult). */
KMR_MCU_UPDATE_API int32_t MCU_Update_DoCheck(void);

/* Progress of the verify pass, as MCU_Update_IsUpdateFinish. */
KMR_MCU_UPDATE_API int32_t MCU_Update_IsCheckFinish(int* percent);

/* Writes the information block, closes the update and asks for the finish state
 * (McuFinishResult). */
KMR_MCU_UPDATE_API int32_t MCU_Update_Finish(void);

/* Restarts the MCU (McuRebootResult). */
KMR_MCU_UPDATE_API int32_t MCU_Update_Reboot(void);

#ifdef __cplusplus
}
#endif

#endif /* KMR4150_MCU_UPDATE_H */
