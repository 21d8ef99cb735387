// Text from outside as a message shows it: nothing a terminal takes as a control, nothing that
// is not UTF-8, and never longer than asked, cut between characters.
#include <gtest/gtest.h>

#include "ShownText.h"
#include "Utf8.h"

namespace kmr4150::settings {
namespace {

TEST(ShownTextTest, EscapesControlsAndBytesThatAreNotUtf8AndKeepsTheRest) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"apn.example", "apn.example"},
      {"say \"hi\" \\o/", "say \\\"hi\\\" \\\\o/"},
      {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
      {std::string("\0x", 2), "\\u0000x"},
      {"\x1B[31mred", "\\u001b[31mred"},
      {"\x7F", "\\u007f"},
      {"\xC2\x9B"
       "2J",
       "\\u009b2J"},  // C1 CSI
      {"\xC2\xA0|\u00FC\u00DF|\u20AC|\U0001F600", "\xC2\xA0|\u00FC\u00DF|\u20AC|\U0001F600"},
      {"caf\xE9", "caf\\xe9"},
      {"\xC0\xAF", "\\xc0\\xaf"},                    // overlong
      {"\xED\xA0\x80", "\\xed\\xa0\\x80"},           // surrogate
      {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // beyond U+10FFFF
      {"\xE2\x82", "\\xe2\\x82"},                    // cut short
      {"\x80", "\\x80"},                             // stray continuation byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShownText(c.text), c.shown) << c.shown;
    EXPECT_EQ(IsUtf8(c.text), c.shown.find("\\x") == std::string::npos) << c.shown;
  }
}

TEST(ShownTextTest, LongTextIsCutBetweenCharactersWithItsSize) {
  EXPECT_EQ(ShownText(std::string(kShownBytes, 'a')), std::string(kShownBytes, 'a'));
  EXPECT_EQ(ShownText(std::string(1'000'000, 'a')),
            std::string(kShownBytes, 'a') + "... (1000000 bytes)");
  EXPECT_EQ(ShownText("\u00FC\u00FC\u00FC", 5), "\u00FC\u00FC... (6 bytes)");
  EXPECT_EQ(ShownText("\x1B\x1B", 8), "\\u001b... (2 bytes)");
}

}  // namespace
}  // namespace kmr4150::settings
