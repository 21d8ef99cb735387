// Dotted addresses: how the device's texts are read, how addresses are written, and which
// texts a profile may hold.
#include <gtest/gtest.h>

#include "DottedAddress.h"

namespace kmr4150::settings {
namespace {

TEST(DottedAddressTest, TextIsReadPartByPartKeepingEachNumbersLowEightBits) {
  struct Case {
    std::string_view text;
    std::uint32_t address;
  };
  const Case cases[] = {
      {"10.1.2.3", 0x0A010203u},
      {"255.255.255.255", 0xFFFFFFFFu},
      {"10.0.0", 0x0A000000u},  // a missing part counts 0
      {"10", 0x0A000000u},
      {"", 0u},
      {"300.1.2.3", 0x2C010203u},        // 300 is 44
      {"256.257.-1.-256", 0x0001FF00u},  // a sign counts, as "%d" reads it
      {" 1. 2.\t3.4", 0x01020304u},      // blanks before a number are skipped
      {"1 .2.3.4", 0x01000000u},         // but not before a dot
      {"1..3.4", 0x01000000u},           // reading stops at the first part without a number
      {"1.2.x.4", 0x01020000u},
      {"1.2.3.4.5", 0x01020304u},
      {"1.2.3.4junk", 0x01020304u},
      {"+7.-", 0x07000000u},
      {"99999999999999999999999999.1", 0xFF010000u},  // no overflow however long
      {"4294967296.4294967297", 0x00010000u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseDottedAddress(c.text), c.address) << c.text;
  }
}

TEST(DottedAddressTest, ParsingReadsNothingPastTheGivenLength) {
  const char buffer[] = {'1', '.', '2', '.', '3', '.', '4', '5'};  // no terminator
  EXPECT_EQ(ParseDottedAddress(std::string_view(buffer, 7)), 0x01020304u);
  EXPECT_EQ(ParseDottedAddress(std::string_view(buffer, 6)), 0x01020300u);
}

TEST(DottedAddressTest, AddressIsFormattedAsFourDecimalNumbers) {
  EXPECT_EQ(FormatDottedAddress(0x0A010203u), "10.1.2.3");
  EXPECT_EQ(FormatDottedAddress(0u), "0.0.0.0");
  EXPECT_EQ(FormatDottedAddress(0xFFFFFFFFu), "255.255.255.255");
}

// Only what formatting gives back is a profile's address: texts the device's reader takes
// leniently, or reads as another address, are refused.
TEST(DottedAddressTest, CanonicalAddressIsFourNumbersUpTo255WithoutLeadingZerosOrAnythingElse) {
  struct Case {
    std::string_view text;
    bool canonical;
  };
  const Case cases[] = {
      {"10.1.2.3", true},    {"0.0.0.0", true},    {"255.255.255.255", true},
      {"", false},           {"10.1.2", false},  // read with a last part of 0
      {"10.1.2.256", false},                     // read as 10.1.2.0
      {"300.1.2.3", false},                      // read as 44.1.2.3
      {"10.01.2.3", false},  {"010.1.2.3", false}, {"10.1.2.3.", false},
      {"10.1.2.3.4", false}, {"+10.1.2.3", false}, {" 10.1.2.3", false},
      {"10.1. 2.3", false},  {"10.1.2.3 ", false}, {"-0.1.2.3", false},
      {"1000.1.2.3", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsCanonicalAddress(c.text), c.canonical) << c.text;
  }
}

}  // namespace
}  // namespace kmr4150::settings
