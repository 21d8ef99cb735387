#pragma once

#include <functional>
#include <optional>
#include <string>

namespace kmr4150::launcher {

// The board's device library, which the utility needs before it can start at all.
inline constexpr char kBoardLibrary[] = "libKMR4150.so";

// Why the library cannot be loaded by the search the loader makes for a program started from
// here (LD_LIBRARY_PATH, the system's cache and folders): the loader's own words. nullopt when
// it loads.
std::optional<std::string> WhyNotLoadable(const char* library);

// What the launcher shows when the board's library cannot be loaded: the library, the
// loader's reason and how to make it found.
std::string MissingLibraryText(const char* library, const std::string& reason);

// The launcher: when library loads, replaces this process by program with this process's
// arguments after the program's own path, in its environment, so that its exit status is the
// launcher's. Otherwise, or when the program cannot be started, hands the reason to say and
// returns the exit status to end with: 127, as the loader and the shell end a program that
// cannot start.
int LaunchOrSay(const char* library, const std::string& program, int argc, char* argv[],
                const std::function<void(const std::string&)>& say);

}  // namespace kmr4150::launcher
