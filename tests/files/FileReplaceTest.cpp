/*
 * Writes files through WriteFile and looks at what is left on disk: content, inode, owner, mode
 * and the number of names in the folder. A regular file is expected to get a new inode, because
 * its content is written to a temporary that then takes its name, while a FIFO, a device or a file
 * this process already has open for writing is written through and stays the same object.
 * CheckReplaceable is asked about similar paths and must change nothing. Cases about permissions
 * run their calls through AsOrdinaryUser, since root passes mode checks, and the last case records
 * the order of the syncs.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "OrdinaryUser.h"
#include "ScratchFolder.h"
#include "SyncRecorder.h"
#include "files/FileReplace.h"

namespace kmr4150::files {
namespace {

// Uses lstat, so a symbolic link is described itself and not the file it leads to. The structure
// starts zeroed, and stays so if the path is missing.
struct stat StatOf(const std::string& path) {
  struct stat status {};
  ::lstat(path.c_str(), &status);
  return status;
}

TEST(FileReplace, ReplacesARegularFileAsAWholeKeepingItsPermissions) {
  ScratchFolder folder;
  const std::string path = folder / "out.json";
  // The old text is the longer one, so writing over it without truncating would leave its tail
  // behind and show up below.
  ScratchFolder::Put(path, "old content that is longer than the new");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  // The old file still exists while its replacement is being written, so the two cannot share an
  // inode number. A changed number therefore proves a replacement, an equal one a write in place.
  const ino_t before = StatOf(path).st_ino;

  ASSERT_EQ(WriteFile(path, "new"), std::nullopt);
  EXPECT_EQ(ScratchFolder::Get(path), "new");
  EXPECT_NE(StatOf(path).st_ino, before) << "written in place, not replaced";
  EXPECT_EQ(StatOf(path).st_mode & 07777, 0640u);
  EXPECT_EQ(folder.Entries(), 1u) << "a temporary stayed behind";
}

TEST(FileReplace, CreatesANewFileAndLeavesAPlantedTemporaryNameAlone) {
  ScratchFolder folder;
  const std::string path = folder / "out.json";
  // Names that a predictable temporary would take, planted as links to a victim.
  ScratchFolder::Put(folder / "victim", "untouched");
  for (const std::string name : {"out.json.tmp", ".out.json.tmp", "out.json.partial"}) {
    std::filesystem::create_symlink(folder / "victim", folder / name);
  }
  ASSERT_EQ(WriteFile(path, "content"), std::nullopt);
  EXPECT_EQ(ScratchFolder::Get(path), "content");
  EXPECT_EQ(ScratchFolder::Get(folder / "victim"), "untouched");
  // The victim, the three planted links and out.json; a sixth name would be a leftover temporary.
  EXPECT_EQ(folder.Entries(), 5u);
}

TEST(FileReplace, ALinkToARegularFileReplacesTheFileNotTheLink) {
  ScratchFolder folder;
  std::filesystem::create_directory(folder / "real");
  ScratchFolder::Put(folder / "real/target.json", "old");
  std::filesystem::create_symlink(folder / "real/target.json", folder / "link.json");

  ASSERT_EQ(WriteFile(folder / "link.json", "new"), std::nullopt);
  // Renaming onto the link's own path would have turned the link into a regular file and left the
  // target old.
  EXPECT_TRUE(S_ISLNK(StatOf(folder / "link.json").st_mode));
  EXPECT_EQ(ScratchFolder::Get(folder / "real/target.json"), "new");
}

TEST(FileReplace, WritesThroughAFifoWithAReaderAndADevice) {
  ScratchFolder folder;
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // Opening a FIFO for reading blocks until a writer opens it, so the reader needs a thread of its
  // own. Its loop ends when read returns 0, once the writer has closed its end.
  std::thread reader([&] {
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    char buffer[256];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
      received.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
  });
  // The reader may not have opened it yet: a FIFO nobody reads is refused, so try until it is.
  std::optional<std::string> failure;
  for (int i = 0; i < 500; ++i) {
    failure = WriteFile(fifo, "through the fifo");
    // Success leaves the loop too, since an empty optional differs from any string. Another
    // failure also ends it and is reported by the check after the join.
    if (failure != "no program reads the FIFO") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The reader fills the string without a lock, so it may be looked at only after the join.
  reader.join();
  EXPECT_EQ(failure, std::nullopt);
  EXPECT_EQ(received, "through the fifo");
  EXPECT_TRUE(S_ISFIFO(StatOf(fifo).st_mode));

  EXPECT_EQ(WriteFile("/dev/null", "discarded"), std::nullopt);
  // Run as root, a replacement could really take the device's name, so the type is checked and not
  // only the answer.
  EXPECT_TRUE(S_ISCHR(StatOf("/dev/null").st_mode));
}

TEST(FileReplace, RefusesWhatItCanNeitherReplaceNorWriteThrough) {
  ScratchFolder folder;
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(folder / "dir");
  std::filesystem::create_symlink(folder / "nothing", folder / "dangling");
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {folder / "fifo", "no program reads the FIFO"},
      {folder / "dir", "is a directory"},
      {folder / "missing-folder/x.json", "cannot create a file in the folder " +
                                             folder / "missing-folder" +
                                             ": No such file or directory"},
      {folder / "dangling", "is a symbolic link to a file that does not exist"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WriteFile(c.path, "x", std::chrono::milliseconds(50)), c.reason) << c.path;
  }
  // Opening the dangling link to create a file would have made its target.
  EXPECT_FALSE(std::filesystem::exists(folder / "nothing"));
  // The FIFO, the folder and the dangling link, which counts as a name although it leads nowhere.
  EXPECT_EQ(folder.Entries(), 3u);
}

// A FIFO and a device are refused here whether or not anyone reads them: WriteFile can write
// through them, but they can never be replaced by a file, which is what this check is asked about.
TEST(FileReplace, ChecksAtStartWhatItCouldReplaceLater) {
  ScratchFolder folder;
  ScratchFolder::Put(folder / "flash.bin", "x");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink(folder / "nothing", folder / "dangling");
  struct Case {
    std::string path;
    std::optional<std::string> reason;
  };
  // As WriteFile answers each of them.
  const Case cases[] = {
      {folder / "flash.bin", std::nullopt},
      {folder / "new.bin", std::nullopt},
      {folder / "fifo", "is a FIFO, not a regular file"},
      {"/dev/null", "is a device, not a regular file"},
      {folder / "missing-folder/x.bin", "cannot create a file in the folder " +
                                            folder / "missing-folder" +
                                            ": No such file or directory"},
      {folder / "dangling", "is a symbolic link to a file that does not exist"},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckReplaceable(c.path), c.reason) << c.path;
  EXPECT_EQ(folder.Entries(), 3u);
  EXPECT_FALSE(std::filesystem::exists(folder / "nothing"));
  EXPECT_FALSE(std::filesystem::exists(folder / "new.bin"));
}

// A descriptor of our own on the file, as a shell's redirection gives one; closed afterwards.
class OpenFile {
 public:
  // The descriptor is -1 when open fails, so a test checks Fd() or the result of its first write
  // before relying on it. No mode is passed, so flags must not ask for the file to be created.
  OpenFile(const std::string& path, int flags) : fd_(::open(path.c_str(), flags | O_CLOEXEC)) {}
  ~OpenFile() { ::close(fd_); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_;
};

TEST(FileReplace, AFileThisProcessWritesThroughADescriptorIsWrittenThroughItNotReplaced) {
  ScratchFolder folder;
  const std::string log = folder / "history.log";
  std::filesystem::create_symlink(log, folder / "link.log");
  // Each way of naming the file, with the file opened to append, as >> opens it.
  const std::vector<std::function<std::string(int)>> names{
      [](int fd) { return "/dev/fd/" + std::to_string(fd); },
      [](int fd) { return "/proc/self/fd/" + std::to_string(fd); },
      [&folder](int) { return folder / "link.log"; },
      [&log](int) { return log; },
  };
  // The last two names ignore the descriptor's number, so WriteFile has to find out by itself that
  // this process holds the file open for writing.
  for (const auto& name : names) {
    // Rewrites the log in place, so each round starts from the same content before the descriptor
    // is opened.
    ScratchFolder::Put(log, "earlier\n");
    const ino_t inode = StatOf(log).st_ino;
    const OpenFile appending(log, O_WRONLY | O_APPEND);
    ASSERT_GE(appending.Fd(), 0);
    const std::string path = name(appending.Fd());
    EXPECT_EQ(WriteFile(path, "first\n"), std::nullopt) << path;
    // A second write shows that the descriptor is still usable and that the text goes after the
    // first one.
    EXPECT_EQ(WriteFile(path, "second\n"), std::nullopt) << path;
    EXPECT_EQ(ScratchFolder::Get(log), "earlier\nfirst\nsecond\n") << path;
    EXPECT_EQ(StatOf(log).st_ino, inode) << path << " replaced the file";
  }
  EXPECT_EQ(folder.Entries(), 2u) << "a temporary stayed behind";

  // Opened as > opens it: written at the descriptor's offset, after what it wrote already.
  const OpenFile truncated(log, O_WRONLY | O_TRUNC);
  // Leaves the offset at 5. A write starting at 0 would cover "mine " and the log would hold "then
  // ours" alone.
  ASSERT_EQ(::write(truncated.Fd(), "mine ", 5), 5);
  EXPECT_EQ(WriteFile("/dev/fd/" + std::to_string(truncated.Fd()), "then ours"), std::nullopt);
  EXPECT_EQ(ScratchFolder::Get(log), "mine then ours");
}

TEST(FileReplace, DevStdoutRedirectedToAppendAppends) {
  ScratchFolder folder;
  const std::string log = folder / "history.log";
  ScratchFolder::Put(log, "earlier\n");
  const OpenFile appending(log, O_WRONLY | O_APPEND);
  ASSERT_GE(appending.Fd(), 0);
  // Text still buffered for the real standard output would otherwise be flushed into the log after
  // the switch.
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  ASSERT_GE(saved, 0);
  ASSERT_EQ(::dup2(appending.Fd(), STDOUT_FILENO), STDOUT_FILENO);
  // The answer is kept and checked only after standard output is restored, because a failing check
  // prints there and its message would end up in the log.
  const std::optional<std::string> failure = WriteFile("/dev/stdout", "status\n");
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  EXPECT_EQ(failure, std::nullopt);
  EXPECT_EQ(ScratchFolder::Get(log), "earlier\nstatus\n");
}

TEST(FileReplace, AFileOpenOnlyForReadingIsStillReplaced) {
  ScratchFolder folder;
  const std::string path = folder / "state.json";
  ScratchFolder::Put(path, "old");
  const ino_t inode = StatOf(path).st_ino;
  // A descriptor open only for reading offers nothing to write through, so the file it names is
  // replaced, and the descriptor stays on the old one.
  const OpenFile reading(path, O_RDONLY);
  EXPECT_EQ(WriteFile("/dev/fd/" + std::to_string(reading.Fd()), "new"), std::nullopt);
  EXPECT_EQ(ScratchFolder::Get(path), "new");
  EXPECT_NE(StatOf(path).st_ino, inode);
}

// A folder that the ordinary user may write in, as a home or a shared folder is.
void OpenToTheOrdinaryUser(const std::string& folder) {
  // A failed ASSERT here returns from this helper only; the calling test is marked as failed but
  // goes on.
  ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
}

TEST(FileReplace, AFileItsUserMayNotWriteIsRefusedAsTheShellRefusesIt) {
  ScratchFolder folder;
  // mkdtemp makes the folder with mode 0700, so without this the ordinary user could not even
  // reach the file, and the refusal would have another cause. The empty name gives the folder's
  // own path.
  OpenToTheOrdinaryUser(folder / "");
  const std::string path = folder / "p.json";
  ScratchFolder::Put(path, "kept");
  if (RunningAsRoot()) {
    // The file is given to the ordinary user so that its mode, and not a foreign owner, is the
    // cause of the refusal.
    ASSERT_EQ(::chown(path.c_str(), kOrdinaryUid, kOrdinaryGid), 0);
  }
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  const std::string denied = "Permission denied: this user may not write the file";
  // A rename needs write permission on the folder only, which this user has. The file's own mode
  // stops a replacement only because it is checked.
  EXPECT_EQ(AsOrdinaryUser([&] { return WriteFile(path, "new"); }), denied);
  EXPECT_EQ(AsOrdinaryUser([&] { return CheckReplaceable(path); }), denied);
  // Through a link too.
  std::filesystem::create_symlink(path, folder / "link.json");
  EXPECT_EQ(AsOrdinaryUser([&] { return WriteFile(folder / "link.json", "new"); }), denied);
  EXPECT_EQ(ScratchFolder::Get(path), "kept");
  EXPECT_EQ(StatOf(path).st_mode & 07777, 0444u);
  EXPECT_EQ(folder.Entries(), 2u) << "a temporary stayed behind";
}

TEST(FileReplace, AFolderItsUserMayNotWriteIsNamedInTheReason) {
  ScratchFolder folder;
  OpenToTheOrdinaryUser(folder / "");
  const std::string readOnly = folder / "read-only";
  ASSERT_EQ(::mkdir(readOnly.c_str(), 0755), 0);
  if (RunningAsRoot()) {
    // As its owner the user is bound by the owner bits, which the chmod below reduces to 0555.
    ASSERT_EQ(::chown(readOnly.c_str(), kOrdinaryUid, kOrdinaryGid), 0);
  }
  ASSERT_EQ(::chmod(readOnly.c_str(), 0555), 0);
  const std::string reason =
      "cannot create a file in the folder " + readOnly + ": Permission denied";
  EXPECT_EQ(AsOrdinaryUser([&] { return WriteFile(readOnly + "/new.json", "x"); }), reason);
  EXPECT_EQ(AsOrdinaryUser([&] { return CheckReplaceable(readOnly + "/new.json"); }), reason);
  EXPECT_FALSE(std::filesystem::exists(readOnly + "/new.json"));
}

TEST(FileReplace, AFileOfAnotherOwnerIsNotTakenOverByAnOrdinaryUser) {
  if (!RunningAsRoot()) GTEST_SKIP() << "making a file of another owner needs root";
  ScratchFolder folder;
  OpenToTheOrdinaryUser(folder / "");
  // Root's, and writable by all, in a folder the user may write in: the user could write it
  // with >, but a replacement would be the user's file.
  const std::string path = folder / "board.json";
  ScratchFolder::Put(path, "root's");
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  const std::string refused =
      "it belongs to uid 0, gid 0, which a file this user writes cannot keep (Operation not "
      "permitted)";
  // Keeping the owner would mean giving the new file to uid 0, which only a privileged process may
  // do; hence the system's "Operation not permitted" in the reason.
  EXPECT_EQ(AsOrdinaryUser([&] { return WriteFile(path, "the user's"); }), refused);
  EXPECT_EQ(AsOrdinaryUser([&] { return CheckReplaceable(path); }), refused);
  EXPECT_EQ(ScratchFolder::Get(path), "root's");
  EXPECT_EQ(StatOf(path).st_uid, 0u);
  EXPECT_EQ(folder.Entries(), 1u) << "a temporary stayed behind";
}

TEST(FileReplace, RootReplacingAUsersFileKeepsItsOwnerGroupAndMode) {
  if (!RunningAsRoot()) GTEST_SKIP() << "giving a file away needs root";
  ScratchFolder folder;
  const std::string path = folder / "p.json";
  ScratchFolder::Put(path, "old");
  ASSERT_EQ(::chown(path.c_str(), kOrdinaryUid, kOrdinaryGid), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  // A file that root creates belongs to root, so owner and group have to be handed over as well as
  // the mode.
  ASSERT_EQ(WriteFile(path, "new"), std::nullopt);
  EXPECT_EQ(ScratchFolder::Get(path), "new");
  EXPECT_EQ(StatOf(path).st_uid, kOrdinaryUid);
  EXPECT_EQ(StatOf(path).st_gid, kOrdinaryGid);
  EXPECT_EQ(StatOf(path).st_mode & 07777, 0640u);
}

TEST(FileReplace, TheFolderIsSyncedAfterTheRenameAndTheFileBeforeIt) {
  ScratchFolder folder;
  std::filesystem::create_directory(folder / "real");
  // The recorder reads paths from /proc/self/fd, which have no links left in them. Without
  // canonical, a temporary folder reached through a link would never compare equal.
  const std::string target = std::filesystem::canonical(folder / "real").string() + "/out.json";
  ScratchFolder::Put(target, "old");
  std::filesystem::create_symlink(target, folder / "link.json");
  // Directly, and through a link whose file lives in another folder: that file's folder holds
  // the new name.
  for (const std::string& path : {target, folder / "link.json"}) {
    // Back to "old" in each round, so the content seen at a sync tells whether the rename has
    // happened yet. This write comes before the recorder exists and is not recorded.
    ScratchFolder::Put(target, "old");
    // Lives for one round: it is destroyed before the next round makes its own, as only one may be
    // active.
    const SyncRecorder syncs(target);
    ASSERT_EQ(WriteFile(path, "new"), std::nullopt) << path;
    ASSERT_EQ(syncs.Syncs().size(), 2u) << path;
    const RecordedSync& file = syncs.Syncs()[0];
    EXPECT_FALSE(file.folder);
    // Only the start of the temporary's name is fixed; what follows the dash is not compared.
    EXPECT_TRUE(file.path.starts_with(std::filesystem::path(target).parent_path().string() +
                                      "/.out.json.tmp-"))
        << file.path;
    EXPECT_EQ(file.watched, "old") << "the content is synced before it takes the name";
    const RecordedSync& name = syncs.Syncs()[1];
    EXPECT_TRUE(name.folder);
    EXPECT_EQ(name.path, std::filesystem::path(target).parent_path().string()) << path;
    EXPECT_EQ(name.watched, "new") << "the folder is synced after the rename";
  }
}

}  // namespace
}  // namespace kmr4150::files
