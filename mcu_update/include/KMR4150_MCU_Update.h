/*
 * KMR4150_MCU_Update: replaces the firmware of the KMR4150's MCU over its serial line.
 *
 * A client drives an update one step per call so that it can show progress between blocks:
 *
 *   MCU_Update_Connect();
 *   MCU_Update_LoadBinFile(path, version, sizeof version);    (needs no link; may come first)
 *   MCU_Update_EnterUpdateModeAndEraseFlash();
 *   MCU_Update_Start();    then MCU_Update_DoUpdate() and MCU_Update_IsUpdateFinish() until the
 * latter returns 1 MCU_Update_Check_Start(); then MCU_Update_DoCheck() and
 * MCU_Update_IsCheckFinish() until the latter returns 1 MCU_Update_Finish(); MCU_Update_Reboot();
 *   MCU_Update_Disconnect();
 *
 * The library does not enforce this order beyond the checks listed with each function.
 * A failed MCU_Update_DoUpdate or MCU_Update_DoCheck changes no counter, so calling it again
 * retries the same block. After MCU_Update_Disconnect the image must be loaded again.
 *
 * Serial line: the MCU's port (COM5 on the original platform) is fixed at build time. By
 * default it is /dev/ttyS4; a build for another device sets the CMake cache variable
 * KMR_MCU_SERIAL_DEVICE (for example /dev/ttyUSB0 or a udev alias). The line runs at
 * 115200 baud, 8 data bits, no parity, one stop bit, no flow control, DTR and RTS off, and
 * the port is held exclusively while connected.
 *
 * Firmware image: a raw copy of the MCU's flash, file offset X standing for flash address
 * 0x08000000 + X. The 8 bytes at offset 0xFFE0 are the version text; the 16 bytes there are
 * the information block written by MCU_Update_Finish; everything from offset 0x10000 on is
 * written and verified in blocks of 1024 bytes.
 *
 * Threads: the MCU commands are serialised inside the library, but the image and the
 * progress counters are not guarded; one client thread is expected to drive an update.
 * The progress queries only read counters and may be called at any time.
 *
 * Every function returns a result code (1 is success) and never throws. The library writes
 * nothing anywhere except a "Read error: <reason>" line on standard error when reading an
 * image file fails part way.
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

/* Library version: writes major 1 and minor 0 when both pointers are non-null; writes nothing
 * otherwise. */
KMR_MCU_UPDATE_API void MCU_Update_Get_DLL_Version(int* major, int* minor);

/* Opens the serial line and starts the receive thread. Connecting again reopens the line.
 *   1  connected
 *  -1  the port cannot be opened (missing, or held by another opener) or configured
 *  -5  the receive thread cannot be created */
KMR_MCU_UPDATE_API int32_t MCU_Update_Connect(void);

/* Stops the receive thread, closes the line and frees the loaded image. Harmless when not
 * connected. */
KMR_MCU_UPDATE_API void MCU_Update_Disconnect(void);

/* Loads a firmware image file and copies its version text (the bytes at offset 0xFFE0, at most
 * versionSize - 1 of them and at most 8, unchanged, then a terminating zero) into `version`.
 * The version buffer is left untouched when the image is 65512 bytes or shorter, when
 * `version` is null or when `versionSize` is below 1.
 *   1  loaded
 *   0  the file cannot be opened
 *  -1  the file is empty
 *  -2  the file cannot be positioned back to its start
 *  -3  the image cannot be held in memory
 * A failed load keeps the image loaded before it. */
KMR_MCU_UPDATE_API int32_t MCU_Update_LoadBinFile(const char* path, char* version,
                                                  int32_t versionSize);

/* As MCU_Update_LoadBinFile, with a UTF-16 path (converted to UTF-8 for the file system) and a
 * UTF-16 version buffer: each version byte is widened to one 16-bit character, then a 16-bit zero.
 */
KMR_MCU_UPDATE_API int32_t MCU_Update_LoadBinFile_W(const char16_t* path, char16_t* version,
                                                    int32_t versionSize);

/* Brings the MCU into update mode (waiting 5 s after the switch), authorises the update and
 * erases the application flash (the erase may take up to 20 s).
 *   1  done
 *  -1  the first mode query failed
 * -21  switching to update mode failed
 * -24  the MCU reports a mode other than update mode
 * -23  the MCU refused the authorisation
 * -22  the erase failed
 * A failure after the switch leaves the MCU in update mode. */
KMR_MCU_UPDATE_API int32_t MCU_Update_EnterUpdateModeAndEraseFlash(void);

/* Prepares the write pass from the first application block. Needs no link.
 *   1  prepared
 *  -1  the image holds nothing beyond its first 65536 bytes */
KMR_MCU_UPDATE_API int32_t MCU_Update_Start(void);

/* Writes the next 1024-byte block (the last one padded with zeros).
 *   1  one block written
 * -21  no image loaded
 * -22  nothing left to write
 * -23  the block was not accepted */
KMR_MCU_UPDATE_API int32_t MCU_Update_DoUpdate(void);

/* Progress of the write pass into `percent`, which is required (nothing is stored when it is null).
 *   1  complete (percent 100, also before any MCU_Update_Start)
 *   0  not yet (percent of the bytes written, rounded down) */
KMR_MCU_UPDATE_API int32_t MCU_Update_IsUpdateFinish(int* percent);

/* Prepares the verify pass. Needs no link.
 *   1  prepared
 *  -1  the image holds nothing beyond its first 65536 bytes */
KMR_MCU_UPDATE_API int32_t MCU_Update_Check_Start(void);

/* Reads the next block back and compares it with the image.
 *   1  one block read back and equal
 * -21  no image loaded
 * -22  nothing left to verify
 * -25  the read-back failed, or the MCU sent fewer bytes than the block holds
 * -24  the image was freed during the read
 * -23  the block differs from the image */
KMR_MCU_UPDATE_API int32_t MCU_Update_DoCheck(void);

/* Progress of the verify pass, as MCU_Update_IsUpdateFinish. */
KMR_MCU_UPDATE_API int32_t MCU_Update_IsCheckFinish(int* percent);

/* Writes the information block, closes the update and asks for the finish state.
 *   1  done
 *  -3  no image loaded, or the information block was not accepted
 *  -1  the finish command failed
 *  -2  the finish-state query failed */
KMR_MCU_UPDATE_API int32_t MCU_Update_Finish(void);

/* Restarts the MCU.
 *   1  the MCU accepted the restart
 *   0  otherwise (including a closed link) */
KMR_MCU_UPDATE_API int32_t MCU_Update_Reboot(void);

#ifdef __cplusplus
}
#endif

#endif /* KMR4150_MCU_UPDATE_H */
