#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string_view>

#include "Readings.h"

namespace kmr4150 {

// A text of the settings layer (UTF-8) in a field.
QString FieldText(std::string_view text);

// Shown in a field whose device query failed.
inline const QString kFailedReadText = FieldText(settings::kFailedReadText);
// Shown for a value outside the range a page knows.
inline const QString kUndefinedText = FieldText(settings::kUndefinedText);

// 0 "Disable", 1 "Enable", anything else "Undefined".
QString DisableEnableText(std::int32_t value);

// The text at the code's index; a code outside the texts "Undefined".
QString CodeText(const QStringList& texts, std::int32_t code);

}  // namespace kmr4150
