#include "KMR4150_UtilityApp.h"

#include "AppMainWindow.h"
#include "KMR4150_UtilityDlg.h"
#include "platform/LogindPowerService.h"
#include "platform/QtTimerService.h"
#include "platform/SystemLocalClock.h"

namespace kmr4150 {

bool CKMR4150_UtilityApp::InitInstance() {
  QtTimerService timers;
  QtMessageBoxPresenter messageBoxes;
  SystemLocalClock clock;
  QtSleeper sleeper;
  LogindPowerService power;
  Platform platform{timers, messageBoxes, clock, sleeper, power};
  {
    CKMR4150_UtilityDlg dialog(platform);
    SetAppMainWindow(&dialog);
    dialog.DoModal();
    SetAppMainWindow(nullptr);
  }
  return false;
}

}  // namespace kmr4150
