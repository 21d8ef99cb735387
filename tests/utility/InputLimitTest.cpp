#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>

#include "InputLimit.h"

namespace kmr4150::test {
namespace {

const QString kEmoji = QString::fromUtf8("😀");  // a surrogate pair: 2 units, 4 bytes

TEST(InputLimitTest, SizeIsCountedInTheUnitSent) {
  struct Case {
    QString text;
    qsizetype bytes;
    qsizetype units;
  };
  const Case cases[] = {
      {"", 0, 0},
      {"abc", 3, 3},
      {QString::fromUtf8("Grüße 你好"), 14, 8},
      {kEmoji, 4, 2},
      {QString(QChar(0xD800)), 3, 1},  // an unpaired surrogate goes as U+FFFD
      {QString(QChar(0x7FF)) + QChar(0x800), 5, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextSize(c.text, TextUnit::kUtf8Byte), c.bytes) << c.text.toStdString();
    EXPECT_EQ(TextSize(c.text, TextUnit::kUtf16Unit), c.units) << c.text.toStdString();
  }
}

TEST(InputLimitTest, ExcessIsWholeCharactersBeforeTheEndOfWhatWasPutIn) {
  struct Case {
    const char* name;
    QString text;
    qsizetype end;
    TextLimit limit;
    std::optional<std::pair<qsizetype, qsizetype>> excess;
  };
  const QString twoEmoji = kEmoji + kEmoji;
  const Case cases[] = {
      {"fits", "abcd", 4, {4, TextUnit::kUtf8Byte}, {}},
      {"typed at the end", "abcde", 5, {4, TextUnit::kUtf8Byte}, {{4, 5}}},
      {"typed in the middle", "abXYcd", 4, {4, TextUnit::kUtf8Byte}, {{2, 4}}},
      {"a 3-byte character does not half fit",
       QString::fromUtf8("ab你"),
       3,
       {4, TextUnit::kUtf8Byte},
       {{2, 3}}},
      {"a pair is not split by bytes", "a" + kEmoji, 3, {4, TextUnit::kUtf8Byte}, {{1, 3}}},
      {"a pair is not split by units", "a" + twoEmoji, 5, {4, TextUnit::kUtf16Unit}, {{3, 5}}},
      {"nor at the start", twoEmoji, 4, {3, TextUnit::kUtf16Unit}, {{2, 4}}},
      {"too much after the insertion: keep what fits from the start",
       "abcdef",
       0,
       {4, TextUnit::kUtf8Byte},
       {{4, 6}}},
      {"and that also in whole characters",
       kEmoji + kEmoji + "ab",
       0,
       {3, TextUnit::kUtf16Unit},
       {{2, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto excess = Excess(c.text, c.end, c.limit);
    ASSERT_EQ(excess.has_value(), c.excess.has_value());
    if (excess) {
      EXPECT_EQ(excess->from, c.excess->first);
      EXPECT_EQ(excess->to, c.excess->second);
      QString kept = c.text;
      kept.remove(excess->from, excess->to - excess->from);
      EXPECT_LE(TextSize(kept, c.limit.unit), c.limit.max);
    }
  }
}

TEST(InputLimitTest, TextSetByTheProgramIsCutAtItsEndAndANewLimitCutsWhatIsThere) {
  QLineEdit line;
  SetInputLimit(line, {5, TextUnit::kUtf8Byte});
  line.setText(QString::fromUtf8("abcü你"));  // 3 + 2 + 3 bytes
  EXPECT_EQ(line.text(), QString::fromUtf8("abcü"));
  SetInputLimit(line, {3, TextUnit::kUtf8Byte});
  EXPECT_EQ(line.text(), "abc");

  QPlainTextEdit multiLine;
  SetInputLimit(multiLine, {4, TextUnit::kUtf16Unit});
  multiLine.setPlainText("ab\ncdef");
  EXPECT_EQ(multiLine.toPlainText(), "ab\nc");
  SetInputLimit(multiLine, {2, TextUnit::kUtf16Unit});
  EXPECT_EQ(multiLine.toPlainText(), "ab");
  SetInputLimit(multiLine, {10, TextUnit::kUtf16Unit});
  multiLine.setPlainText("0123456789x");
  EXPECT_EQ(multiLine.toPlainText(), "0123456789") << "one limiter, the last limit";
}

}  // namespace
}  // namespace kmr4150::test
