#include "SettingsModule.h"

#include <cstdio>
#include <iostream>

#include "ChildProcess.h"
#include "ModuleStates.h"

namespace kmr4150::mender {
namespace {

constexpr const char* kSettingsCommand = "kmr4150-settings";
// The board's settings before the profile, kept in the payload tree's tmp/ for a rollback;
// only while the board may hold something of the profile.
constexpr const char* kSettingsBefore = "settings-before.json";

// kmr4150-settings' statuses after which nothing was written (see its manual page): a refused
// profile, no connection, the board lock not granted.
bool WroteNothing(int status) { return status == 2 || status == 3 || status == 4; }

int Fail(const std::string& message) {
  std::cerr << kSettingsModuleName << ": " << message << std::endl;
  return 1;
}

std::string Outcome(const ChildResult& result) {
  if (!result.failure.empty()) return result.failure;
  return std::string(kSettingsCommand) + " ended with status " + std::to_string(*result.status);
}

int Apply(const std::string& profile) {
  const auto result = RunCommand({kSettingsCommand, "apply", profile, "--save", "--json"});
  if (result.status == 0) return 0;
  return Fail(Outcome(result));
}

int Install(const PayloadTree& tree) {
  std::string error;
  const auto names = tree.PayloadFiles(error);
  if (!names) return Fail(error);
  if (names->size() != 1) {
    return Fail("the payload holds " + std::to_string(names->size()) +
                " files; it must hold one settings profile");
  }
  const std::string before = tree.TmpPath(kSettingsBefore);
  const auto dump = RunCommand({kSettingsCommand, "dump", "-o", before});
  if (dump.status != 0) return Fail("cannot keep the board's settings: " + Outcome(dump));
  const auto result =
      RunCommand({kSettingsCommand, "apply", tree.FilePath(names->front()), "--save", "--json"});
  if (result.status == 0) return 0;
  if (result.status && WroteNothing(*result.status)) std::remove(before.c_str());
  return Fail("the profile was not applied: " + Outcome(result));
}

int Rollback(const PayloadTree& tree) {
  if (!tree.ReadKept(kSettingsBefore)) {
    std::cerr << kSettingsModuleName << ": nothing of the profile was written; nothing to roll back"
              << std::endl;
    return 0;
  }
  return Apply(tree.TmpPath(kSettingsBefore));
}

}  // namespace

int RunSettingsModule(const std::string& state, const PayloadTree& tree) {
  return RunModuleState(state, tree, {.install = Install, .rollback = Rollback});
}

}  // namespace kmr4150::mender
