// What the README, the technician's page and the utility's manual page say of the dialog holds
// for the dialog.
#include <regex>
#include <string>

#include "SourceFile.h"
#include "UtilityFixture.h"

namespace kmr4150::test {
namespace {

using files::ReadSource;

// The number a text gives the dialog's pages in "eight tabbed pages", or -1.
int TabbedPages(const std::string& text) {
  static const char* const kWords[] = {"zero",  "one",   "two",  "three", "four",   "five",  "six",
                                       "seven", "eight", "nine", "ten",   "eleven", "twelve"};
  const std::string flat = std::regex_replace(text, std::regex(R"(\s+)"), " ");
  std::smatch match;
  if (!std::regex_search(flat, match, std::regex(R"(\b(\w+) tabbed pages\b)"))) return -1;
  for (int number = 0; number < static_cast<int>(std::size(kWords)); ++number) {
    if (match[1] == kWords[number]) return number;
  }
  return -1;
}

class UtilityDocumentationTest : public UtilityFixture {};

TEST_F(UtilityDocumentationTest, TheReadmeTheTechniciansPageAndTheManualPageCountTheDialogsPages) {
  Start();
  for (const char* path : {"README.md", "docs/technician.md", "docs/man/KMR4150_Utility.1"}) {
    const std::string text = ReadSource(path);
    ASSERT_FALSE(text.empty()) << path;
    EXPECT_EQ(TabbedPages(text), dialog->PageCount()) << path;
  }
}

}  // namespace
}  // namespace kmr4150::test
