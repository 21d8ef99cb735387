#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace kmr4150 {

// Shown in a field whose device query failed.
inline const QString kFailedReadText = QStringLiteral("?");
// Shown for a value outside the range a page knows.
inline const QString kUndefinedText = QStringLiteral("Undefined");

// 0 "Disable", 1 "Enable", anything else "Undefined".
QString DisableEnableText(std::int32_t value);

// The text at the code's index; a code outside the texts "Undefined".
QString CodeText(const QStringList& texts, std::int32_t code);

}  // namespace kmr4150
