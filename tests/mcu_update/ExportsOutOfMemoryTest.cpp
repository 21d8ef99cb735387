// The exports (the methods of a library of the test's own) when memory runs out: each
// allocation in turn fails inside a call, and the call must return one of its documented
// results (never let an exception through the C interface) and keep no descriptor open once
// the link is closed again. This binary replaces the global
// allocation functions so that a failure can be planned.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "UpdateLibrary.h"
#include "mcu_sim/PseudoTerminal.h"

namespace {

// Allocations left before the planned failure; negative: none planned.
std::atomic<long> allocationsBeforeFailure{-1};
std::atomic<bool> failureHappened{false};

void* Allocate(std::size_t size) {
  if (allocationsBeforeFailure.load() >= 0 && allocationsBeforeFailure.fetch_sub(1) == 0) {
    failureHappened = true;
    return nullptr;
  }
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void* operator new(std::size_t size) {
  void* memory = Allocate(size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace kmr4150::mcu::test {
namespace {

std::size_t OpenDescriptors() {
  return static_cast<std::size_t>(std::distance(
      std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

// Runs `call` with the n-th allocation inside it failing, for n = 0, 1, ... until a run needs
// no more allocations than that; `check` sees each result.
template <typename Call, typename Check>
void WithEachAllocationFailing(Call call, Check check) {
  for (long n = 0; n < 10000; ++n) {
    SCOPED_TRACE(testing::Message() << "allocation " << n << " fails");
    failureHappened = false;
    allocationsBeforeFailure = n;
    const auto result = call();
    allocationsBeforeFailure = -1;
    check(result);
    if (!failureHappened) {
      return;
    }
  }
  ADD_FAILURE() << "the call never got through";
}

TEST(ExportsOutOfMemoryTest, ConnectReturnsItsFailureCodesAndLeaksNoDescriptor) {
  mcusim::PseudoTerminal terminal;
  UpdateLibrary library{{.devicePath = terminal.DevicePath()}};
  const std::size_t descriptors = OpenDescriptors();
  std::set<std::int32_t> seen;
  WithEachAllocationFailing([&] { return library.Connect(); },
                            [&](std::int32_t result) {
                              seen.insert(result);
                              EXPECT_TRUE(result == 1 || result == -1 || result == -5) << result;
                              library.Disconnect();
                              EXPECT_EQ(OpenDescriptors(), descriptors);
                            });
  EXPECT_TRUE(seen.contains(1));
  EXPECT_TRUE(seen.contains(-1) || seen.contains(-5));
}

TEST(ExportsOutOfMemoryTest, LoadsReturnTheirFailureCodeAndKeepTheImageBefore) {
  const std::filesystem::path image =
      std::filesystem::path(testing::TempDir()) / "kmr_out_of_memory_image.bin";
  std::ofstream(image, std::ios::binary) << std::string(0x10000 + 1024, 'i');
  UpdateLibrary library{{.devicePath = "/nonexistent/kmr4150-serial"}};
  char version[9] = {};
  ASSERT_EQ(library.LoadBinFile(image.c_str(), version, sizeof version), 1);
  const std::u16string widePath = image.u16string();
  char16_t wideVersion[9] = {};
  const std::vector<std::function<std::int32_t()>> loads{
      [&] { return library.LoadBinFile(image.c_str(), version, sizeof version); },
      [&] { return library.LoadBinFileW(widePath.c_str(), wideVersion, 9); }};
  for (const auto& load : loads) {
    WithEachAllocationFailing(load, [&](std::int32_t result) {
      EXPECT_TRUE(result == 1 || result == -3) << result;
      EXPECT_EQ(library.Start(), 1);  // an image with an application area is loaded
    });
  }
  std::filesystem::remove(image);
}

}  // namespace
}  // namespace kmr4150::mcu::test
