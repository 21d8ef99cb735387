// The reader that holds kmr4150-status to the exposition format must itself refuse what
// Prometheus refuses, or a test through it proves nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "ExpositionParser.h"

namespace kmr4150::status::test {
namespace {

TEST(ExpositionParserTest, ReadsNamesLabelsEscapesAndValues) {
  const auto parsed = ParseExposition(
      "# HELP a_volts Help with a \\\\ and a\\nsecond line.\n"
      "# TYPE a_volts gauge\n"
      "a_volts 12.345\n"
      "# a comment\n"
      "\n"
      "# HELP b_info Labels.\n"
      "# TYPE b_info gauge\n"
      "b_info{x=\"say \\\"hi\\\"\",y=\"back\\\\slash\\nnext\",z=\"\xC2\xB0\",} 1 1700000000000\n"
      "b_info{x=\"\"} -Inf\n");
  ASSERT_TRUE(std::holds_alternative<Exposition>(parsed)) << std::get<std::string>(parsed);
  const auto& exposition = std::get<Exposition>(parsed);
  EXPECT_EQ(exposition.names, (std::vector<std::string>{"a_volts", "b_info"}));
  EXPECT_EQ(exposition.families.at("a_volts").help, "Help with a \\ and a\nsecond line.");
  EXPECT_EQ(exposition.families.at("a_volts").type, "gauge");
  EXPECT_EQ(exposition.Value("a_volts"), 12.345);
  EXPECT_EQ(exposition.Value("b_info",
                             {{"x", "say \"hi\""}, {"y", "back\\slash\nnext"}, {"z", "\u00B0"}}),
            1);
  EXPECT_EQ(exposition.Value("b_info", {{"x", ""}}), -HUGE_VAL);
  EXPECT_EQ(exposition.Value("b_info", {{"x", "other"}}), std::nullopt);
}

TEST(ExpositionParserTest, RefusesWhatTheFormatForbids) {
  const char* const cases[] = {
      "a 1",                                // no final line feed
      "a{b=\"1\"} 1\na 2\na{b=\"1\"} 3\n",  // a series twice
      "a 1\nb 1\na 2\n",                    // samples not together
      "a 1\n# TYPE a gauge\n",              // TYPE after the samples
      "# HELP a x\n# HELP a y\n",           // two HELP lines
      "# TYPE a gauge\n# TYPE a gauge\n",   // two TYPE lines
      "# TYPE a thermometer\n",             // unknown type
      "# HELP a bad \\q escape\n",          // HELP escapes only \\ and \n
      "1a 1\n",                             // bad metric name
      "a{1b=\"x\"} 1\n",                    // bad label name
      "a{b:c=\"x\"} 1\n",                   // no colon in a label name
      "a{b=\"x\"c=\"y\"} 1\n",              // no comma between labels
      "a{b=\"x\",b=\"y\"} 1\n",             // a label twice
      "a{b=\"x} 1\n",                       // no closing quote
      "a{b=\"x\" 1\n",                      // no closing brace
      "a{b=x} 1\n",                         // an unquoted value
      "a{b=\"line\nfeed\"} 1\n",            // a raw line feed in a value
      "a{b=\"\\t\"} 1\n",                   // a bad escape in a value
      "a{b=\"\xFF\"} 1\n",                  // not UTF-8
      "a{b=\"\xED\xA0\x80\"} 1\n",          // a surrogate is not UTF-8
      "a 12.3.4\n",                         // not a number
      "a  1\n",                             // two spaces
      "a 1 soon\n",                         // not a timestamp
      "a\n",                                // no value
  };
  for (const char* text : cases) {
    EXPECT_TRUE(std::holds_alternative<std::string>(ParseExposition(text))) << text;
  }
}

}  // namespace
}  // namespace kmr4150::status::test
