#include <gtest/gtest.h>

#include <optional>
#include <variant>

#include "HeldDeviceText.h"

namespace kmr4150::test {
namespace {

QString Units(std::u16string_view units) {
  return QString(reinterpret_cast<const QChar*>(units.data()),
                 static_cast<qsizetype>(units.size()));
}

const QString kReplaced = QString(QChar::ReplacementCharacter);

TEST(HeldDeviceTextTest, AnUnchangedTextGoesBackAsTheDeviceSentItAnEditedOneAsUtf8) {
  struct Case {
    const char* name;
    std::optional<std::pair<QString, QByteArray>> held;  // shown, sent; none: nothing held
    QString text;                                        // the field's text now
    qsizetype maxBytes;
    QByteArray sent;
  };
  const Case cases[] = {
      {"Latin-1, unchanged", {{"caf" + kReplaced, "caf\xE9"}}, "caf" + kReplaced, 15, "caf\xE9"},
      {"Latin-1, edited", {{"caf" + kReplaced, "caf\xE9"}}, "cafe", 15, "cafe"},
      {"Latin-1, edited to what it showed", {{"x", "\xFF"}}, "x", 15, "\xFF"},
      {"shown otherwise (a no-break space shown as a space)",
       {{"a b",
         "a\xC2\xA0"
         "b"}},
       "a b",
       15,
       "a\xC2\xA0"
       "b"},
      {"Latin-1 too long: cut at any byte", {{"?", "\xE9\xE9\xE9\xE9"}}, "?", 3, "\xE9\xE9\xE9"},
      {"UTF-8 too long: never inside a character",
       {{QString::fromUtf8("a你好"), "a\xE4\xBD\xA0\xE5\xA5\xBD"}},
       QString::fromUtf8("a你好"),
       6,
       "a\xE4\xBD\xA0"},
      {"an edited text too long: whole characters", {}, QString::fromUtf8("ab你"), 4, "ab"},
      {"nothing held", {}, QString::fromUtf8("ü"), 15, "\xC3\xBC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldDeviceText held;
    if (c.held) held.Hold(c.held->first, c.held->second);
    EXPECT_EQ(held.Bytes(c.text, c.maxBytes), c.sent);
  }
}

TEST(HeldDeviceTextTest, UnchangedWideTextGoesBackUnitForUnitCutNeverInsideAPair) {
  const QString bom = Units(u"\xFEFFhi");
  const QString lone = Units(u"a\xD800z");
  const QString pairAtCut = Units(u"ab\xD83D\xDE00");
  struct Case {
    const char* name;
    QString shown;
    QString sent;
    QString text;
    qsizetype maxUnits;
    QString expected;
  };
  const Case cases[] = {
      {"a byte-order mark stays", "hi", bom, "hi", 63, bom},
      {"an unpaired surrogate stays", "a" + kReplaced + "z", lone, "a" + kReplaced + "z", 63, lone},
      {"edited: the text", "hi", bom, "ho", 63, "ho"},
      {"cut before a pair that does not fit", pairAtCut, pairAtCut, pairAtCut, 3, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldDeviceText held;
    held.Hold(c.shown, c.sent);
    EXPECT_EQ(held.Wide(c.text, c.maxUnits), c.expected);
  }
}

TEST(HeldDeviceTextTest, TheDevicesTextGoesBackOnlyInTheFormItCameIn) {
  // Read as single-byte text, sent as wide: the text shown.
  HeldDeviceText bytes;
  bytes.Hold("caf" + kReplaced, QByteArray("caf\xE9"));
  EXPECT_EQ(bytes.Wide("caf" + kReplaced, 63), "caf" + kReplaced);
  // Read as wide text, sent as single-byte: the text shown, as UTF-8.
  HeldDeviceText wide;
  wide.Hold("hi", Units(u"\xFEFFhi"));
  EXPECT_EQ(wide.Bytes("hi", 127), "hi");
}

}  // namespace
}  // namespace kmr4150::test
