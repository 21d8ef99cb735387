/* The public header seen from C: it compiles as C11 with every warning, its result names carry
 * the documented values, and a C program links against the shared library and calls it. */

#include <stdio.h>

#include "KMR4150_MCU_Update.h"

/* Counts the failed expectations, so that one failure does not stop the later checks; main turns
   the count into its exit status. */
static int failures = 0;

/* Reports a false condition and goes on. Being a plain function, not assert, it still checks when
   NDEBUG is defined. */
static void Expect(int condition, const char* what) {
  if (!condition) {
    fprintf(stderr, "failed: %s\n", what);
    ++failures;
  }
}

int main(void) {
  Expect(kMcuConnected == 1 && kMcuConnectPortUnavailable == -1 && kMcuConnectNoThread == -5,
         "connect results");
  Expect(kMcuLoaded == 1 && kMcuLoadCannotOpen == 0 && kMcuLoadEmptyFile == -1 &&
             kMcuLoadCannotRewind == -2 && kMcuLoadOutOfMemory == -3 &&
             kMcuLoadNotARegularFile == -4 && kMcuLoadTooLarge == -5,
         "load results");
  Expect(kMcuEntered == 1 && kMcuEnterModeQueryFailed == -1 && kMcuEnterSwitchFailed == -21 &&
             kMcuEnterEraseFailed == -22 && kMcuEnterAuthorisationRefused == -23 &&
             kMcuEnterWrongMode == -24,
         "enter results");
  Expect(kMcuPassStarted == 1 && kMcuPassNoApplicationArea == -1, "pass start results");
  Expect(kMcuBlockDone == 1 && kMcuBlockNoImage == -21 && kMcuBlockNothingLeft == -22 &&
             kMcuBlockRefused == -23 && kMcuBlockImageFreed == -24 &&
             kMcuBlockReadBackFailed == -25,
         "block results");
  Expect(kMcuPassComplete == 1 && kMcuPassInProgress == 0, "progress results");
  Expect(kMcuFinished == 1 && kMcuFinishCommandFailed == -1 && kMcuFinishStateQueryFailed == -2 &&
             kMcuFinishInfoBlockRefused == -3,
         "finish results");
  Expect(kMcuRebootAccepted == 1 && kMcuRebootRefused == 0, "reboot results");

  /* Both start at -1, which differs from the expected 1 and 0, so a call that writes neither
     number is caught. */
  int major = -1;
  int minor = -1;
  MCU_Update_Get_DLL_Version(&major, &minor);
  Expect(major == 1 && minor == 0, "version 1.0");
  char version[9] = "";
  Expect(MCU_Update_LoadBinFile("/nonexistent/firmware.bin", version, 9) == kMcuLoadCannotOpen,
         "a missing image cannot be opened");
  const char16_t widePath[] = u"/nonexistent/firmware.bin";
  /* The 9 passed below counts char16_t elements, not bytes: sizeof wideVersion would be 18. */
  char16_t wideVersion[9] = {0};
  Expect(MCU_Update_LoadBinFile_W(widePath, wideVersion, 9) == kMcuLoadCannotOpen,
         "a missing wide-named image cannot be opened");
  /* With no pass started the call answers complete and 100 percent. Starting from -1 proves that
     it wrote the percentage itself. */
  int percent = -1;
  Expect(MCU_Update_IsUpdateFinish(&percent) == kMcuPassComplete && percent == 100,
         "no pass is complete");
  Expect(MCU_Update_Reboot() == kMcuRebootRefused, "no restart without a link");
  /* Nothing was connected, so this also checks that the call returns normally without a link. */
  MCU_Update_Disconnect();
  return failures == 0 ? 0 : 1;
}
