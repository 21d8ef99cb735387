#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kmr4150::mcu::test {

inline constexpr std::size_t kApplicationOffset = 0x10000;
inline constexpr std::size_t kInfoBlockOffset = 0xFFE0;

// A firmware image file in the test's temporary directory, removed again at the end.
// Every byte depends on its offset and on `seed`, so misplaced or stale blocks show.
class TestImage {
 public:
  TestImage(std::size_t size, std::uint8_t seed = 0) : bytes_(size) {
    for (std::size_t i = 0; i < size; ++i) {
      bytes_[i] = static_cast<std::uint8_t>((i * 131 + i / 1024 * 7 + seed) & 0xFF);
    }
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Parameterised test names hold slashes.
    std::string name =
        std::string(test->test_suite_name()) + "." + test->name() + "." + std::to_string(seed);
    std::replace(name.begin(), name.end(), '/', '_');
    path_ = std::filesystem::path(::testing::TempDir()) / (name + ".bin");
    pathText_ = path_.string();
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes_.data()),
               static_cast<std::streamsize>(bytes_.size()));
  }
  ~TestImage() { std::filesystem::remove(path_); }
  TestImage(const TestImage&) = delete;
  TestImage& operator=(const TestImage&) = delete;

  const std::string& Path() const { return pathText_; }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::filesystem::path path_;
  std::string pathText_;
};

}  // namespace kmr4150::mcu::test
