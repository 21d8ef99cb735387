// The pages' events as libsystemd hands them to the system journal. A child process sees a
// folder of the test's own in place of the journal's (a private mount namespace, as root); the
// test's datagram socket there takes what the child records, in the journal's native protocol.
// Where no private mount namespace can be had, the test is skipped.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "SystemdEventJournal.h"

namespace kmr4150 {
namespace {

using Fields = std::map<std::string, std::string>;

constexpr const char* kJournalFolder = "/run/systemd/journal";
constexpr int kNoNamespace = 77;

// One entry of the native protocol: "NAME=value\n", or "NAME\n", a 64-bit little-endian
// length, the value's bytes and "\n" for a value that holds a newline.
std::optional<Fields> ParseEntry(std::string_view datagram) {
  Fields fields;
  while (!datagram.empty()) {
    const std::size_t end = datagram.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = datagram.substr(0, end);
    datagram.remove_prefix(end + 1);
    if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
      fields[std::string(line.substr(0, equals))] = std::string(line.substr(equals + 1));
      continue;
    }
    std::uint64_t length = 0;
    if (datagram.size() < sizeof length) return std::nullopt;
    for (std::size_t i = 0; i < sizeof length; ++i) {
      length |= std::uint64_t{static_cast<unsigned char>(datagram[i])} << (8 * i);
    }
    datagram.remove_prefix(sizeof length);
    if (datagram.size() < length + 1 || datagram[length] != '\n') return std::nullopt;
    fields[std::string(line)] = std::string(datagram.substr(0, length));
    datagram.remove_prefix(length + 1);
  }
  return fields;
}

class SystemdEventJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "a private mount namespace needs root";
    // The deepest folder on the way to the journal's that exists is the one to hide.
    std::filesystem::path below;
    mountPoint_ = kJournalFolder;
    while (!std::filesystem::is_directory(mountPoint_)) {
      below = mountPoint_.filename() / below;
      mountPoint_ = mountPoint_.parent_path();
    }
    journalFolder_ = root_ / below;
    std::filesystem::create_directories(journalFolder_);
  }

  // Runs record in a child that sees the test's folder in place of the journal's; its exit
  // status, or kNoNamespace.
  int InChild(const std::function<void()>& record) {
    const pid_t child = fork();
    if (child == 0) {
      if (unshare(CLONE_NEWNS) != 0 ||
          mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount(root_.c_str(), mountPoint_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        _exit(kNoNamespace);
      }
      record();
      _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  files::ScratchFolder folder_;
  // Shown in place of mountPoint_ to the child.
  const std::filesystem::path root_ = folder_ / "root";
  std::filesystem::path mountPoint_;
  std::filesystem::path journalFolder_;
};

TEST_F(SystemdEventJournalTest, EachKindArrivesWithItsIdPriorityAndFields) {
  const std::string socketPath = journalFolder_ / "socket";
  const int journal = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  ASSERT_GE(journal, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  ASSERT_EQ(bind(journal, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  struct Case {
    JournalEvent event;
    Fields expected;  // besides SYSLOG_IDENTIFIER and the message
  };
  const Case cases[] = {
      {{EventKind::kBatteryAlarm, "Low battery & Over Temperature", 0x103},
       {{"MESSAGE_ID", "479088eb22a6421ebc1582cc6b1c6246"},
        {"PRIORITY", "4"},
        {"KMR4150_BATTERY_ALARM_CODE", "259"}}},
      {{EventKind::kSystemAlarm, "2026/12/15 4:5:6 Over temperature", 5},
       {{"MESSAGE_ID", "4cf7eb692a774f8f9e3794e7d223c30d"},
        {"PRIORITY", "4"},
        {"KMR4150_SYSTEM_ALARM_FLAGS", "5"}}},
      {{EventKind::kSleepKey, "2026/12/15 4:5:7 Sleep Key", 0},
       {{"MESSAGE_ID", "e0942751bffe4a669e860e42c6ab249c"}, {"PRIORITY", "5"}}},
      {{EventKind::kSuspended, "2026/12/15 4:5:8 The system is suspended.", 0},
       {{"MESSAGE_ID", "2552a247a1024263b02cf64db1df7e2c"}, {"PRIORITY", "6"}}},
      {{EventKind::kSuspendFailed, "Suspend Failed!!!", 0},
       {{"MESSAGE_ID", "a7022e8be69549dd81e20ecb49430c4e"}, {"PRIORITY", "3"}}},
  };
  const int exitStatus = InChild([&] {
    SystemdEventJournal systemJournal;
    for (const Case& c : cases) systemJournal.Record(c.event);
  });
  if (exitStatus == kNoNamespace) GTEST_SKIP() << "no private mount namespace here";
  ASSERT_EQ(exitStatus, 0);

  std::vector<Fields> entries;
  char datagram[65536];
  ssize_t received = 0;
  while ((received = recv(journal, datagram, sizeof datagram, 0)) > 0) {
    const auto entry = ParseEntry({datagram, static_cast<std::size_t>(received)});
    ASSERT_TRUE(entry) << std::string(datagram, static_cast<std::size_t>(received));
    entries.push_back(*entry);
  }
  close(journal);
  ASSERT_EQ(entries.size(), std::size(cases));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.event.message);
    Fields& got = entries[i];
    EXPECT_EQ(got["MESSAGE"], c.event.message);
    EXPECT_EQ(got["SYSLOG_IDENTIFIER"], "KMR4150_Utility");
    for (const auto& [name, value] : c.expected) EXPECT_EQ(got[name], value) << name;
    for (const char* valueField : {"KMR4150_BATTERY_ALARM_CODE", "KMR4150_SYSTEM_ALARM_FLAGS"}) {
      EXPECT_EQ(got.contains(valueField), c.expected.contains(valueField)) << valueField;
    }
  }
}

TEST_F(SystemdEventJournalTest, WithoutAJournalRecordingGoesOnAsIfNothingHappened) {
  const int exitStatus = InChild([] {
    SystemdEventJournal systemJournal;
    for (int i = 0; i < 3; ++i) systemJournal.Record({EventKind::kSleepKey, "Sleep Key", 0});
  });
  if (exitStatus == kNoNamespace) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(exitStatus, 0);
}

}  // namespace
}  // namespace kmr4150
