#pragma once

#include <memory>

#include "KMR4150_UtilityDlg.h"
#include "platform/Platform.h"

namespace kmr4150 {

// Deletes the main dialog once it is no longer the application's main window, so that nothing
// it does while it goes reaches it as the main window.
struct UtilityDeleter {
  void operator()(CKMR4150_UtilityDlg* dialog) const;
};
using Utility = std::unique_ptr<CKMR4150_UtilityDlg, UtilityDeleter>;

// The utility as the program starts it on platform: the main dialog, made the application's
// main window, with its window initialised (Create: the device connected, page 1's staged read
// begun). The program then runs it modally (DoModal); a tool or test that drives it shows it.
Utility MakeUtility(Platform& platform);

}  // namespace kmr4150
