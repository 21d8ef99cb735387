// A file of the source tree, for the tests that hold a document to what the code does.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#ifndef KMR_SOURCE_DIR
#error "the test's target defines KMR_SOURCE_DIR, the top of the source tree"
#endif

namespace kmr4150::files {

// The text of `path`, relative to the top of the source tree; empty when it cannot be read.
inline std::string ReadSource(const std::string& path) {
  std::ifstream file(std::string(KMR_SOURCE_DIR) + "/" + path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace kmr4150::files
