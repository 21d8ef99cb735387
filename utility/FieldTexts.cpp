#include "FieldTexts.h"

namespace kmr4150 {

QString DisableEnableText(std::int32_t value) {
  switch (value) {
    case 0:
      return QStringLiteral("Disable");
    case 1:
      return QStringLiteral("Enable");
    default:
      return kUndefinedText;
  }
}

QString CodeText(const QStringList& texts, std::int32_t code) {
  return code >= 0 && code < texts.size() ? texts[code] : kUndefinedText;
}

}  // namespace kmr4150
