// The device's texts as the utility takes them in and writes them back: arbitrary bytes read as
// a single-byte text and as wide text, kept for a field and cut to what "Set" sends; and an
// edit from the one to the other, cut to the field's limit where it was put in. The first byte
// chooses the limit.

#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "DeviceText.h"
#include "HeldDeviceText.h"
#include "InputLimit.h"

namespace {

using namespace kmr4150;

void Require(bool holds) {
  if (!holds) std::abort();
}

bool SplitsPairAt(const QString& text, qsizetype index) {
  return index > 0 && index < text.size() && text[index - 1].isHighSurrogate() &&
         text[index].isLowSurrogate();
}

void CheckSingleByteText(std::span<const char> buffer, qsizetype max) {
  const QByteArray bytes = DeviceBytes(buffer);
  const QString shown = DeviceText(buffer);
  HeldDeviceText held;
  held.Hold(shown, bytes);
  const QByteArray sent = held.Bytes(shown, max);
  Require(sent.size() <= max && bytes.startsWith(sent));
  if (QByteArrayView(bytes).isValidUtf8()) Require(QByteArrayView(sent).isValidUtf8());
  const QByteArray edited = held.Bytes(shown + u'x', max);
  Require(edited.size() <= max && QByteArrayView(edited).isValidUtf8());
}

void CheckWideText(const QString& units, qsizetype max) {
  HeldDeviceText held;
  const QString shown = QStringLiteral("shown");
  held.Hold(shown, units);
  const QString sent = held.Wide(shown, max);
  Require(sent.size() <= max && units.startsWith(sent) && !SplitsPairAt(units, sent.size()));
}

void CheckEdit(const QString& before, const QString& after, TextLimit limit) {
  const TextRange inserted = Insertion(before, after);
  Require(0 <= inserted.from && inserted.from <= inserted.to && inserted.to <= after.size());
  const qsizetype tail = after.size() - inserted.to;
  Require(after.left(inserted.from) == before.left(inserted.from) && tail <= before.size() &&
          after.right(tail) == before.right(tail));
  if (inserted.from < inserted.to) {
    Require(!SplitsPairAt(after, inserted.from) && !SplitsPairAt(after, inserted.to));
  }
  if (const auto excess = Excess(after, inserted, limit)) {
    Require(inserted.from <= excess->from && excess->to == inserted.to);
    QString kept = after;
    kept.remove(excess->from, excess->to - excess->from);
    Require(TextSize(kept, limit.unit) <= limit.max || excess->from == inserted.from);
  }
  Require(TextSize(FitAtEnd(after, limit), limit.unit) <= limit.max);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const qsizetype max = data[0] % 130;  // the texts take 15 to 127
  const std::span<const char> buffer(reinterpret_cast<const char*>(data + 1), size - 1);
  CheckSingleByteText(buffer, max);

  std::vector<char16_t> units(buffer.size() / 2);
  if (!units.empty()) std::memcpy(units.data(), buffer.data(), units.size() * sizeof(char16_t));
  const QString wide = DeviceText(std::span<const char16_t>(units));
  CheckWideText(wide, max);

  const QString single = DeviceText(buffer);
  for (const TextUnit unit : {TextUnit::kUtf8Byte, TextUnit::kUtf16Unit}) {
    CheckEdit(single, wide, {max, unit});
    CheckEdit(wide, single, {max, unit});
  }
  return 0;
}
