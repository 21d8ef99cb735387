// The desktop entry's command: starts KMR4150_Utility when the board's library can be loaded,
// else says why in a message box, which a program started from a menu has no other way to do.
#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <cstdio>
#include <filesystem>
#include <string>

#include "UtilityLauncher.h"

namespace {

// KMR4150_Utility where the installation puts it, relative to this program.
std::string UtilityProgram() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (self.parent_path() / KMR_LAUNCHER_TO_UTILITY).lexically_normal().string();
}

void Say(int argc, char* argv[], const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  // Without a display Qt could only abort; standard error has said it.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    return;
  }
  QApplication application(argc, argv);
  QMessageBox::critical(nullptr, QStringLiteral("KMR4150_Utility"), QString::fromStdString(text));
}

}  // namespace

int main(int argc, char* argv[]) {
  return kmr4150::launcher::LaunchOrSay(kmr4150::launcher::kBoardLibrary, UtilityProgram(), argc,
                                        argv,
                                        [&](const std::string& text) { Say(argc, argv, text); });
}
