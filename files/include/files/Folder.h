// Making the folder a program keeps its state in.
#pragma once

#include <optional>
#include <string>

namespace kmr4150::files {

// Makes `path` (rwxr-xr-x) unless a folder, or a link to one, is there already; its parent must
// exist. nullopt when the folder is there; otherwise the reason, e.g. "Permission denied",
// "is a regular file".
std::optional<std::string> MakeFolder(const std::string& path);

}  // namespace kmr4150::files
