/*
 * Tries the library in this process before giving the process up to the program, so a load failure
 * becomes a text the user can read. LaunchOrSay drives this: it probes, then calls execv, and
 * passes either failure to say.
 */
#include "UtilityLauncher.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace kmr4150::launcher {
namespace {

constexpr int kCannotStart = 127;

}  // namespace

std::optional<std::string> WhyNotLoadable(const char* library) {
  // Clears an error left by an earlier call, so the reason read below belongs to this dlopen.
  dlerror();
  // Lazy binding reports a missing file or dependency here, but not a function that cannot be
  // resolved.
  void* const handle = dlopen(library, RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* const reason = dlerror();
    return std::string(reason != nullptr ? reason : "the loader gives no reason");
  }
  dlclose(handle);
  return std::nullopt;
}

std::string MissingLibraryText(const char* library, const std::string& reason) {
  return std::string("KMR4150_Utility cannot start: the board's device library ") + library +
         " cannot be loaded.\n\nThe loader says: " + reason +
         "\n\nInstall the board's device library where the system keeps its libraries, or "
         "start KMR4150_Utility with the library's folder in LD_LIBRARY_PATH, for instance "
         "LD_LIBRARY_PATH=/opt/kmr4150/lib KMR4150_Utility. Without the vehicle computer, "
         "the package kmr4150-simulators provides a simulated board: start "
         "kmr4150-utility-simulated.";
}

int LaunchOrSay(const char* library, const std::string& program, int argc, char* argv[],
                const std::function<void(const std::string&)>& say) {
  if (const auto reason = WhyNotLoadable(library)) {
    say(MissingLibraryText(library, *reason));
    return kCannotStart;
  }
  // The program's own path as its name, which it takes its window class from.
  std::vector<char*> arguments{const_cast<char*>(program.c_str())};
  // Skips argv[0], which the program's path replaces: {launcher, -x} becomes {program, -x,
  // nullptr}. execv needs the closing null.
  for (int index = 1; index < argc; ++index) arguments.push_back(argv[index]);
  arguments.push_back(nullptr);
  execv(program.c_str(), arguments.data());
  // Reached only when execv failed, since on success it does not return.
  say("KMR4150_Utility cannot start: " + program + ": " + std::strerror(errno));
  return kCannotStart;
}

}  // namespace kmr4150::launcher
