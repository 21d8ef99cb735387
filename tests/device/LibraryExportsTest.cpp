// The built libKMR4150.so as a program that loads it by name sees it.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

// Every function the header declares.
std::vector<std::string> DeclaredFunctions() {
  // KMR4150_HEADER_PATH comes from the build. A header that cannot be opened gives an empty text
  // and so no names, which the count in the test catches.
  std::ifstream header(KMR4150_HEADER_PATH);
  const std::string text((std::istreambuf_iterator<char>(header)),
                         std::istreambuf_iterator<char>());
  // Each declaration reads "KMR4150_API <type> <name>(".
  const std::string marker = "KMR4150_API ";
  std::vector<std::string> names;
  for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
    const auto paren = text.find('(', at);
    // The name lies between the last space before the parenthesis and the parenthesis. In
    // "KMR4150_API int32_t F(" the marker takes 12 characters and the name starts at 20, so it is
    // taken. In a definition such as "#define KMR4150_API __attribute__((" that space is the
    // marker's own, the name would start right at the marker's end, and the match is skipped.
    const auto nameStart = text.rfind(' ', paren) + 1;
    if (nameStart > at + marker.size()) names.push_back(text.substr(nameStart, paren - nameStart));
  }
  return names;
}

std::vector<char> ReadFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Copies the structure out with memcpy, as an offset in the file need not suit the alignment of T.
// An offset too near the end throws instead of reading past the buffer.
template <typename T>
T At(const std::vector<char>& bytes, std::size_t offset) {
  T value;
  if (offset + sizeof(T) > bytes.size())
    throw std::out_of_range("ELF structure past the end of the file");
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

// DT_SONAME of a 64-bit ELF shared object; empty if it has none.
std::string Soname(const std::vector<char>& elf) {
  const auto header = At<Elf64_Ehdr>(elf, 0);
  for (std::size_t i = 0; i < header.e_shnum; ++i) {
    const auto section = At<Elf64_Shdr>(elf, header.e_shoff + i * header.e_shentsize);
    if (section.sh_type != SHT_DYNAMIC) continue;
    // For a dynamic section sh_link is the index of the string table that its entries refer to.
    const auto strings = At<Elf64_Shdr>(elf, header.e_shoff + section.sh_link * header.e_shentsize);
    for (std::size_t off = section.sh_offset; off < section.sh_offset + section.sh_size;
         off += sizeof(Elf64_Dyn)) {
      const auto entry = At<Elf64_Dyn>(elf, off);
      // d_val is an offset into that string table, and the name runs from there to its terminating
      // zero.
      if (entry.d_tag == DT_SONAME)
        return std::string(elf.data() + strings.sh_offset + entry.d_un.d_val);
    }
  }
  return {};
}

// Whether a thread of this process carries the board's notifier thread name.
bool NotifierThreadRuns() {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    // Linux keeps at most 15 characters of a thread name; this one has 14 and is seen whole.
    if (name == "kmr4150-notify") return true;
  }
  return false;
}

TEST(LibraryExportsTest, ExportsEveryDeclaredFunction) {
  const auto names = DeclaredFunctions();
  // Without the exact count, a search that missed declarations would let the test pass with fewer
  // names.
  ASSERT_EQ(names.size(), 94u) << "the header declares the 94 device functions";
  // RTLD_NOW resolves the library's undefined functions at once, so a missing one fails here and
  // not at a later call.
  void* library = dlopen(KMR4150_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const auto& name : names) EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
  dlclose(library);
}

TEST(LibraryExportsTest, SonameIsThePlainLibraryName) {
  const auto elf = ReadFile(KMR4150_LIBRARY_PATH);
  ASSERT_GT(elf.size(), sizeof(Elf64_Ehdr));
  // Soname reads 64-bit structures, so the magic and the class are checked before it is called.
  ASSERT_EQ(std::memcmp(elf.data(), ELFMAG, SELFMAG), 0);
  ASSERT_EQ(elf[EI_CLASS], ELFCLASS64);
  EXPECT_EQ(Soname(elf), "libKMR4150.so");
}

TEST(LibraryExportsTest, UnloadingStopsTheNotifierThread) {
  // The thread must not exist beforehand, or the later checks would say nothing about this
  // library.
  ASSERT_FALSE(NotifierThreadRuns());
  void* library = dlopen(KMR4150_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  using Register = int32_t (*)(void (*)());
  const auto registerKey =
      reinterpret_cast<Register>(dlsym(library, "RegisterKeyCallBackFunction"));
  ASSERT_NE(registerKey, nullptr);
  ASSERT_EQ(registerKey([] {}), 1);
  EXPECT_TRUE(NotifierThreadRuns());

  ASSERT_EQ(dlclose(library), 0);
  // RTLD_NOLOAD returns a handle only if the library is still loaded, so null shows that dlclose
  // really let it go.
  EXPECT_EQ(dlopen(KMR4150_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr) << "really unloaded";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // The entry under /proc may outlast the thread by a moment, so its end is polled for up to 2 s.
  while (NotifierThreadRuns() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(NotifierThreadRuns());
}

}  // namespace
