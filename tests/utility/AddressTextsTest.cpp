/*
 * Runs a table of UTF-8 texts through ParsePortNumber and compares each result with the expected
 * port, digits of other scripts and overlong numbers included.
 */
#include <gtest/gtest.h>

#include "AddressTexts.h"

namespace kmr4150::test {
namespace {

TEST(AddressTextsTest, PortIsAWholeDecimalNumberFromZeroTo65535WithBlanksAround) {
  struct Case {
    const char* text;
    // Empty for text that must be refused, such as 65536, one above the range.
    std::optional<std::int32_t> port;
  };
  const Case cases[] = {
      {"0", 0},
      {"8080", 8080},
      {" \t8080 ", 8080},
      {"65535", 65535},
      {"00065535", 65535},
      {"65536", {}},
      {"8080x", {}},
      {"0x10", {}},
      {"", {}},
      {" ", {}},
      {"-1", {}},
      {"+1", {}},
      {"1 2", {}},
      {"1.5", {}},
      {"٣", {}},
      {"999999999999999", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParsePortNumber(QString::fromUtf8(c.text)), c.port) << c.text;
  }
}

}  // namespace
}  // namespace kmr4150::test
