#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTreeWidget>

#include "ReportListHeader.h"

namespace kmr4150 {
namespace {

// As tall as Qt's own header, and each section wide enough for its text in the list's font.
TEST(ReportListHeaderTest, SizesSectionsInTheListsOwnFont) {
  const QStringList labels{QStringLiteral("Num"), QStringLiteral("Description")};
  QTreeWidget plain;
  QTreeWidget report;
  report.setHeader(new ReportListHeader(&report));
  plain.setHeaderLabels(labels);
  report.setHeaderLabels(labels);

  EXPECT_EQ(report.header()->sizeHint().height(), plain.header()->sizeHint().height());
  const QFontMetrics metrics(report.header()->font());
  for (int section = 0; section < labels.size(); ++section) {
    SCOPED_TRACE(section);
    EXPECT_GT(report.header()->sectionSizeHint(section),
              metrics.horizontalAdvance(labels[section]));
  }
}

}  // namespace
}  // namespace kmr4150
