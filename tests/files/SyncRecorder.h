// A link seam: files_tests is linked with --wrap=fsync, so every fsync that the files library
// makes comes to SyncRecorder first, which notes what the descriptor names and what a watched
// file holds at that moment, then makes the real call.
#pragma once

#include <string>
#include <vector>

namespace kmr4150::files {

struct RecordedSync {
  std::string path;     // what the descriptor names, as /proc/self/fd tells it
  bool folder = false;  // a folder's descriptor
  std::string watched;  // the watched file's content at the sync, "<none>" when missing
};

// Records the syncs made while it lives; one at a time.
class SyncRecorder {
 public:
  explicit SyncRecorder(std::string watchedFile);
  ~SyncRecorder();
  SyncRecorder(const SyncRecorder&) = delete;
  SyncRecorder& operator=(const SyncRecorder&) = delete;

  const std::vector<RecordedSync>& Syncs() const { return syncs_; }

  void Record(int fd);

 private:
  std::string watchedFile_;
  std::vector<RecordedSync> syncs_;
};

}  // namespace kmr4150::files
