#include <gtest/gtest.h>

#include <array>

#include "DeviceText.h"

namespace kmr4150::test {
namespace {

TEST(DeviceTextTest, TextEndsAtItsFirstNulOrAtTheBuffersEnd) {
  const std::array<char, 6> terminated{'a', 'b', '\0', 'c', 'd', '\0'};
  EXPECT_EQ(DeviceText(std::span<const char>(terminated)), "ab");
  // A device that fills the buffer to its last byte: read up to there, not past it (the
  // sanitizer would see a read past the array).
  const std::array<char, 4> full{'w', 'x', 'y', 'z'};
  EXPECT_EQ(DeviceText(std::span<const char>(full)), "wxyz");
  const std::array<char, 3> empty{};
  EXPECT_EQ(DeviceText(std::span<const char>(empty)), "");

  const std::array<char16_t, 4> wide{u'你', u'好', u'\0', u'x'};
  EXPECT_EQ(DeviceText(std::span<const char16_t>(wide)), QString::fromUtf8("你好"));
  const std::array<char16_t, 2> wideFull{u'a', u'b'};
  EXPECT_EQ(DeviceText(std::span<const char16_t>(wideFull)), "ab");
}

TEST(DeviceTextTest, TextsKeepWhatTheDeviceSent) {
  // Bytes that are no UTF-8 are shown replaced, and kept as they are.
  const std::array<char, 6> latin1{'c', 'a', 'f', '\xE9', '\0', 'x'};
  EXPECT_EQ(DeviceBytes(std::span<const char>(latin1)), QByteArray("caf\xE9"));
  EXPECT_EQ(DeviceText(std::span<const char>(latin1)),
            "caf" + QString(QChar::ReplacementCharacter));
  // Wide text unit for unit: a leading byte-order mark (or a swapped one) is text too.
  for (const char16_t first : {u'\xFEFF', u'\xFFFE', u'\xD800'}) {
    const std::array<char16_t, 4> wide{first, u'h', u'i', u'\0'};
    const QString text = DeviceText(std::span<const char16_t>(wide));
    ASSERT_EQ(text.size(), 3) << int(first);
    EXPECT_EQ(text[0].unicode(), first);
    EXPECT_EQ(text.mid(1), "hi");
  }
}

TEST(DeviceTextTest, SingleByteTextsAreUtf8BothWays) {
  const QString text = QString::fromUtf8("Grüße 你好");
  const QByteArray bytes = ToDeviceText(text);
  EXPECT_EQ(bytes, QByteArray("Gr\xC3\xBC\xC3\x9F"
                              "e \xE4\xBD\xA0\xE5\xA5\xBD"));
  EXPECT_EQ(
      DeviceText(std::span<const char>(bytes.constData(), static_cast<std::size_t>(bytes.size()))),
      text);
}

}  // namespace
}  // namespace kmr4150::test
