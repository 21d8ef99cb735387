// The pages show the settings layer's texts as they showed their own: Qt's printf, which the
// voltage once went through, agrees with it on every voltage of a vehicle's range.
#include <gtest/gtest.h>

#include <QString>

#include "FieldTexts.h"
#include "Readings.h"

namespace kmr4150 {
namespace {

TEST(ReadingTextsTest, VoltagesReadAsQtFormatsThem) {
  for (std::int32_t millivolts = -60000; millivolts <= 60000; ++millivolts) {
    ASSERT_EQ(FieldText(settings::VoltsText(millivolts)),
              QString::asprintf("%2.1f V", millivolts / 1000.0))
        << millivolts;
  }
}

}  // namespace
}  // namespace kmr4150
