/*
 * Turns UTF-8 settings texts and numeric codes into the strings that fields show.
 */
#include "FieldTexts.h"

#include "Catalogue.h"

namespace kmr4150 {

QString FieldText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString DisableEnableText(std::int32_t value) {
  return FieldText(settings::StateText(settings::kDisableEnable, value));
}

QString CodeText(const QStringList& texts, std::int32_t code) {
  // With three texts, 2 is the last valid code.
  return code >= 0 && code < texts.size() ? texts[code] : kUndefinedText;
}

}  // namespace kmr4150
