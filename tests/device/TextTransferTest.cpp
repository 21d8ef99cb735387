/*
 * Stores texts on the simulated board, directly or through the setters, and reads them back
 * through the getters into buffers of chosen sizes. The cases pin down where a text is cut and
 * which lengths are answered with 0. The SMS case writes in one coding and reads in the other, as
 * both reach the same message.
 */
#include <cstring>
#include <string>

#include "BoardFixture.h"

namespace {

namespace sim = kmr4150::sim;

using TextTransferTest = BoardTest;

TEST_F(TextTransferTest, ReadTextIsCutToTheBufferAndAlwaysTerminated) {
  ASSERT_TRUE(sim::SetText("GetMachineName", "A-NAME-LONGER-THAN-SIXTEEN"));
  char name[17];
  std::memset(name, 'x', sizeof name);
  ASSERT_EQ(GetMachineName(name, 16), 1);
  // Size 16 holds 15 characters and the terminator, so the 26-character name stops after
  // "LONGER-T".
  EXPECT_STREQ(name, "A-NAME-LONGER-T");
  EXPECT_EQ(name[16], 'x') << "nothing written past the size given";

  ASSERT_TRUE(sim::SetText("GetPhoneNumber", 0, std::string(40, '9')));
  char number[21];
  std::memset(number, 'x', sizeof number);
  ASSERT_EQ(GetPhoneNumber(0, number, 1), 1);
  EXPECT_EQ(std::string(number), std::string(19, '9')) << "never more than the 20-byte buffer";
  EXPECT_EQ(number[20], 'x');

  EXPECT_EQ(GetIMEI(name, 0), 0);
  EXPECT_EQ(GetIMEI(nullptr, 32), 0);
  EXPECT_EQ(GetPhoneNumber(0, number, 2), 0) << "the third argument is always 1";
}

TEST_F(TextTransferTest, SettersTakeTheirLimitAndRefuseMore) {
  const std::string apn64(64, 'a');
  EXPECT_EQ(Set3GAPN(apn64.c_str(), 64), 1);
  EXPECT_EQ(Set3GAPN((apn64 + "a").c_str(), 65), 0);
  char apn[65] = {};
  // 64 characters and the terminator need 65. Reading the earlier name back also shows that the
  // refused call stored nothing.
  ASSERT_EQ(Get3GAPN(apn, 65), 1);
  EXPECT_EQ(std::string(apn), apn64);

  // Only length characters count, whatever follows them.
  EXPECT_EQ(SetMachineName("TRUCK-17 and more", 8), 1);
  char name[16] = {};
  ASSERT_EQ(GetMachineName(name, 16), 1);
  EXPECT_STREQ(name, "TRUCK-17");

  char unterminated[20];
  std::memset(unterminated, '5', sizeof unterminated);
  EXPECT_EQ(SetPhoneNumber(0, unterminated, 1), 0) << "no terminator within the 20-byte buffer";

  const std::string sms127(127, 's');
  EXPECT_EQ(SetSMSContent_ASCII(sms127.c_str(), 127), 1);
  EXPECT_EQ(SetSMSContent_ASCII((sms127 + "s").c_str(), 128), 0);
  const std::u16string wide64(64, u'w');
  // The same 64-unit text passes with length 63 and fails with 64: the length argument decides.
  EXPECT_EQ(SetSMSContent_Unicode(wide64.c_str(), 63), 1);
  EXPECT_EQ(SetSMSContent_Unicode(wide64.c_str(), 64), 0);
}

TEST_F(TextTransferTest, OneSmsMessageReadsInBothCodings) {
  const char16_t message[] = u"Tür 🚚";  // the truck lies outside 16 bits: a surrogate pair
  // Counted in 16-bit units: three letters, a space and two for the truck.
  const int32_t length = 6;
  ASSERT_EQ(SetSMSContent_Unicode(message, length), 1);

  char16_t wide[64] = {};
  ASSERT_EQ(GetSMSContent_Unicode(wide, 64), 1);
  EXPECT_EQ(std::u16string(wide), std::u16string(message));

  char narrow[128] = {};
  ASSERT_EQ(GetSMSContent_ASCII(narrow, 128), 1);
  EXPECT_STREQ(narrow, "Tür 🚚") << "single-byte form carries UTF-8";

  char16_t cut[6];
  ASSERT_EQ(GetSMSContent_Unicode(cut, 6), 1);
  // Six units leave room for five, and the fifth would be half of the truck, so only four are
  // copied.
  EXPECT_EQ(std::u16string(cut), u"Tür ") << "a pair is never split at the cut";

  ASSERT_EQ(SetSMSContent_ASCII("Hello", 5), 1);
  ASSERT_EQ(GetSMSContent_Unicode(wide, 64), 1);
  EXPECT_EQ(std::u16string(wide), u"Hello");
}

}  // namespace
