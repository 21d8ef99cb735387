// Runs part of a test as an ordinary user. Root may write any file whatever its mode, so a test
// of what a user may not write runs in a child that has dropped root's privileges to nobody's
// (uid and gid 65534); a test that already runs as an ordinary user runs it in place.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace kmr4150::files {

inline constexpr uid_t kOrdinaryUid = 65534;
inline constexpr gid_t kOrdinaryGid = 65534;

inline bool RunningAsRoot() { return ::geteuid() == 0; }

// What body gave, run as an ordinary user: nullopt or its reason, as WriteFile answers. A child
// that could not drop its privileges answers so.
inline std::optional<std::string> AsOrdinaryUser(
    const std::function<std::optional<std::string>()>& body) {
  if (!RunningAsRoot()) return body();
  int channel[2];
  if (::pipe(channel) != 0) return "cannot make a pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    std::string answer = "cannot drop privileges";
    if (::setgroups(0, nullptr) == 0 &&
        ::setresgid(kOrdinaryGid, kOrdinaryGid, kOrdinaryGid) == 0 &&
        ::setresuid(kOrdinaryUid, kOrdinaryUid, kOrdinaryUid) == 0) {
      const std::optional<std::string> reason = body();
      answer = reason ? "refused: " + *reason : "written";
    }
    const ssize_t sent = ::write(channel[1], answer.data(), answer.size());
    ::_exit(sent == static_cast<ssize_t>(answer.size()) ? 0 : 1);
  }
  ::close(channel[1]);
  std::string answer;
  char buffer[512];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (answer == "written") return std::nullopt;
  if (answer.starts_with("refused: ")) return answer.substr(9);
  return answer.empty() ? "the child gave no answer" : answer;
}

}  // namespace kmr4150::files
