/*
 * Checks the one-line record that a lock's holder writes, a name, a space, a process number and a
 * newline, by building it and parsing it back, and then by parsing lines that differ from it in
 * small ways.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "files/LockHolder.h"

namespace kmr4150::files {
namespace {

TEST(LockHolder, ARecordReadsBackAsItsHolderWithAnUnprintableNameMadeSafe) {
  struct Case {
    std::string program;
    long pid;
    std::string record;
    std::string readName;
  };
  // The space, the newline and the escape character each become an underscore, so the name stays
  // one word. The longest record has 84 + 1 + 10 + 1 = 96 bytes.
  const Case cases[] = {
      {"kmr4150-settings", 412, "kmr4150-settings 412\n", "kmr4150-settings"},
      {"KMR4150 Utility\n\x1b", 7, "KMR4150_Utility__ 7\n", "KMR4150_Utility__"},
      {"", 9, "_ 9\n", "_"},
      {std::string(200, 'x'), 2147483647, std::string(84, 'x') + " 2147483647\n",
       std::string(84, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    const std::string record = LockHolderRecord(c.program, c.pid);
    EXPECT_EQ(record, c.record);
    EXPECT_LE(record.size(), kMaxLockHolderRecord);
    EXPECT_EQ(ParseLockHolder(record), (LockHolder{c.readName, c.pid}));
  }
}

TEST(LockHolder, AnythingButOneCompleteRecordNamesNobody) {
  for (const std::string content :
       {"", "\n", "name 12", "name\n", " 12\n", "name \n", "name 0\n", "name 012\n", "name -5\n",
        "name +5\n", "name 12 \n", "name 12\n\n", "na me 12\n", "name 2147483648\n",
        "name 99999999999\n", "n\xc3\xa4me 12\n", "name 1x\n"}) {
    EXPECT_EQ(ParseLockHolder(content), std::nullopt) << content;
  }
  // Well formed but one byte too long: the limit less 2, plus 3.
  EXPECT_EQ(ParseLockHolder(std::string(kMaxLockHolderRecord - 2, 'x') + " 1\n"), std::nullopt);
}

}  // namespace
}  // namespace kmr4150::files
