/*
 * Runs the main dialog modally on platform services that live on the stack until it returns.
 */
#include "KMR4150_UtilityApp.h"

#include "MakeUtility.h"
#include "platform/LogindPowerService.h"
#include "platform/SystemPlatform.h"

namespace kmr4150 {

bool CKMR4150_UtilityApp::InitInstance() {
  LogindPowerService power;
  SystemPlatform system(power);
  MakeUtility(system.platform)->DoModal();
  return false;
}

}  // namespace kmr4150
