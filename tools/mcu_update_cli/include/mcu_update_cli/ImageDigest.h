#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kmr4150::updater {

// How the report names an image file.
struct ImageDigest {
  std::uint64_t size = 0;
  std::string sha256;  // lower-case hexadecimal, as sha256sum prints it
};

// The digest of the regular file at `path`; none when it cannot be read, is no regular file
// or is larger than any flash (which the library refuses anyway).
std::optional<ImageDigest> DigestOfImage(const std::string& path);

}  // namespace kmr4150::updater
