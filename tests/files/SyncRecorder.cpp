/*
 * Notes the state of the disk at each fsync and then lets the call go on. The constructor
 * registers the recorder in a file-wide pointer, through which the wrapped fsync finds it; with
 * none registered the call passes straight through.
 */
#include "SyncRecorder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace kmr4150::files {
namespace {

SyncRecorder* recorder = nullptr;

}  // namespace

SyncRecorder::SyncRecorder(std::string watchedFile) : watchedFile_(std::move(watchedFile)) {
  recorder = this;
}

SyncRecorder::~SyncRecorder() { recorder = nullptr; }

void SyncRecorder::Record(int fd) {
  RecordedSync sync;
  std::error_code error;
  // With the error code given, a failed lookup yields an empty path instead of throwing.
  sync.path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error).string();
  struct stat status {};
  sync.folder = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
  std::ifstream in(watchedFile_, std::ios::binary);
  sync.watched = in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<none>";
  syncs_.push_back(std::move(sync));
}

}  // namespace kmr4150::files

extern "C" {
int __real_fsync(int fd);  // NOLINT: the linker's name for the real call

int __wrap_fsync(int fd) {  // NOLINT: the linker's name for the seam
  if (kmr4150::files::recorder != nullptr) kmr4150::files::recorder->Record(fd);
  // The caller gets the real result, so recording does not change what it sees.
  return __real_fsync(fd);
}
}
