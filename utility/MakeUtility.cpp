/*
 * Registers the dialog before Create, so status text written during creation finds its window, and
 * unregisters it before deletion.
 */
#include "MakeUtility.h"

#include "AppMainWindow.h"

namespace kmr4150 {

void UtilityDeleter::operator()(CKMR4150_UtilityDlg* dialog) const {
  if (AppMainWindow() == dialog) SetAppMainWindow(nullptr);
  delete dialog;
}

Utility MakeUtility(Platform& platform) {
  Utility dialog(new CKMR4150_UtilityDlg(platform));
  SetAppMainWindow(dialog.get());
  dialog->Create();
  return dialog;
}

}  // namespace kmr4150
