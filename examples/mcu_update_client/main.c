/* A C client of the KMR4150 MCU update library: prints the library's version and the image's
 * version text; with --update it then replaces the MCU's firmware with the image, showing the
 * progress of the write and verify passes. */
#include <KMR4150_MCU_Update.h>
#include <stdio.h>
#include <string.h>

static int Fail(const char* step, int32_t result) {
  fprintf(stderr, "mcu_update_client: %s failed (%d)\n", step, (int)result);
  MCU_Update_Disconnect();
  return 1;
}

/* One pass over the image's blocks: write or verify. */
static int RunPass(const char* name, int32_t (*start)(void), int32_t (*step)(void),
                   int32_t (*isFinished)(int*)) {
  int32_t result = start();
  if (result != 1) return Fail(name, result);
  for (;;) {
    int percent = 0;
    const int32_t finished = isFinished(&percent);
    printf("\r%s %3d%%", name, percent);
    fflush(stdout);
    if (finished == 1) break;
    result = step();
    if (result != 1) {
      printf("\n");
      return Fail(name, result);
    }
  }
  printf("\n");
  return 0;
}

int main(int argc, char** argv) {
  int update = 0;
  const char* image = NULL;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--update") == 0) {
      update = 1;
    } else if (image == NULL && argv[i][0] != '-') {
      image = argv[i];
    } else {
      image = NULL;
      break;
    }
  }
  if (image == NULL) {
    fprintf(stderr, "usage: mcu_update_client [--update] IMAGE\n");
    return 2;
  }

  int major = 0;
  int minor = 0;
  MCU_Update_Get_DLL_Version(&major, &minor);
  printf("KMR4150_MCU_Update %d.%d\n", major, minor);

  char version[9] = "";
  int32_t result = MCU_Update_LoadBinFile(image, version, (int32_t)sizeof version);
  if (result != 1) return Fail("loading the image", result);
  printf("image version: %s\n", version);
  if (!update) return 0;

  result = MCU_Update_Connect();
  if (result != 1) return Fail("connecting", result);
  result = MCU_Update_EnterUpdateModeAndEraseFlash();
  if (result != 1) return Fail("update mode and erase", result);
  const int passFailed =
      RunPass("write", MCU_Update_Start, MCU_Update_DoUpdate, MCU_Update_IsUpdateFinish) != 0 ||
      RunPass("verify", MCU_Update_Check_Start, MCU_Update_DoCheck, MCU_Update_IsCheckFinish) != 0;
  if (passFailed) return 1;
  result = MCU_Update_Finish();
  if (result != 1) return Fail("finish", result);
  result = MCU_Update_Reboot();
  if (result != 1) return Fail("restart", result);
  MCU_Update_Disconnect();
  printf("updated\n");
  return 0;
}
