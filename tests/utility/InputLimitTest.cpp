#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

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

TEST(InputLimitTest, InsertionIsWhatAnEditPutInInWholeCharacters) {
  struct Case {
    const char* name;
    QString before;
    QString after;
    std::pair<qsizetype, qsizetype> inserted;
  };
  const Case cases[] = {
      {"typed at the end", "abc", "abcd", {3, 4}},
      {"typed in the middle", "abcd", "abXYcd", {2, 4}},
      {"a selection replaced", "abcd", "aXYZd", {1, 4}},
      {"deleted", "abcd", "ad", {1, 1}},
      {"everything replaced", "abc", "xyz", {0, 3}},
      {"into a run of the same character", "aaa", "aaaa", {3, 4}},
      {"a pair that differs in its low half is put in whole",
       "x" + kEmoji,
       "x" + QString::fromUtf8("😃"),
       {1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextRange inserted = Insertion(c.before, c.after);
    EXPECT_EQ(inserted.from, c.inserted.first);
    EXPECT_EQ(inserted.to, c.inserted.second);
  }
}

TEST(InputLimitTest, ExcessIsTheLastWholeCharactersOfWhatWasPutInAndNothingElse) {
  struct Case {
    const char* name;
    QString text;
    std::pair<qsizetype, qsizetype> inserted;
    TextLimit limit;
    std::optional<std::pair<qsizetype, qsizetype>> excess;
  };
  const QString twoEmoji = kEmoji + kEmoji;
  const Case cases[] = {
      {"fits", "abcd", {3, 4}, {4, TextUnit::kUtf8Byte}, {}},
      {"typed at the end", "abcde", {4, 5}, {4, TextUnit::kUtf8Byte}, {{4, 5}}},
      {"pasted in the middle: its start is kept",
       "abXYcd",
       {2, 4},
       {5, TextUnit::kUtf8Byte},
       {{3, 4}}},
      {"a 3-byte character does not half fit",
       QString::fromUtf8("ab你"),
       {2, 3},
       {4, TextUnit::kUtf8Byte},
       {{2, 3}}},
      {"a pair is not split by bytes", "a" + kEmoji, {1, 3}, {4, TextUnit::kUtf8Byte}, {{1, 3}}},
      {"a pair is not split by units", "a" + twoEmoji, {1, 5}, {4, TextUnit::kUtf16Unit}, {{3, 5}}},
      // A text that was already longer (shown whole, or under a narrower limit chosen
      // since) keeps what it had: only what was put in goes.
      {"put into a text already too long", "abcXdef", {3, 4}, {4, TextUnit::kUtf8Byte}, {{3, 4}}},
      {"deleted from a text still too long", "abcdef", {3, 3}, {4, TextUnit::kUtf8Byte}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto excess = Excess(c.text, {c.inserted.first, c.inserted.second}, c.limit);
    ASSERT_EQ(excess.has_value(), c.excess.has_value());
    if (excess) {
      EXPECT_EQ(excess->from, c.excess->first);
      EXPECT_EQ(excess->to, c.excess->second);
    }
  }
  EXPECT_EQ(FitAtEnd(QString::fromUtf8("abü你"), {5, TextUnit::kUtf8Byte}),
            QString::fromUtf8("abü"));
  EXPECT_EQ(FitAtEnd("a" + kEmoji, {2, TextUnit::kUtf16Unit}), "a");
  EXPECT_EQ(FitAtEnd("abc", {3, TextUnit::kUtf16Unit}), "abc");
}

TEST(InputLimitTest, ATextSetWholeStaysWholeAndAnotherLimitCutsNothing) {
  QLineEdit line;
  SetInputLimit(line, {5, TextUnit::kUtf8Byte});
  line.setText(QString::fromUtf8("abcü你"));  // 3 + 2 + 3 bytes, set as any input
  EXPECT_EQ(line.text(), QString::fromUtf8("abcü"));
  WithLimitLifted(line, [&] { line.setText("abcdefgh"); });
  EXPECT_EQ(line.text(), "abcdefgh");
  line.setCursorPosition(2);
  line.insert("X");
  EXPECT_EQ(line.text(), "abcdefgh") << "nothing more goes into a text too long";
  line.backspace();
  EXPECT_EQ(line.text(), "acdefgh") << "but it can be made shorter";
  SetInputLimit(line, {3, TextUnit::kUtf8Byte});
  EXPECT_EQ(line.text(), "acdefgh");

  QPlainTextEdit multiLine;
  SetInputLimit(multiLine, {4, TextUnit::kUtf16Unit});
  multiLine.setPlainText("ab\ncdef");
  EXPECT_EQ(multiLine.toPlainText(), "ab\nc");
  WithLimitLifted(multiLine, [&] { multiLine.setPlainText("0123456789"); });
  EXPECT_EQ(multiLine.toPlainText(), "0123456789");
  QTextCursor cursor = multiLine.textCursor();
  cursor.setPosition(5);
  cursor.insertText("xy");
  EXPECT_EQ(multiLine.toPlainText(), "0123456789");
  SetInputLimit(multiLine, {2, TextUnit::kUtf16Unit});
  EXPECT_EQ(multiLine.toPlainText(), "0123456789") << "one limiter, and it cuts nothing there";
  SetInputLimit(multiLine, {12, TextUnit::kUtf16Unit});
  cursor.movePosition(QTextCursor::End);
  cursor.insertText("abc");
  EXPECT_EQ(multiLine.toPlainText(), "0123456789ab") << "the last limit";
}

}  // namespace
}  // namespace kmr4150::test
