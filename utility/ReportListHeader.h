#pragma once

#include <QHeaderView>

namespace kmr4150 {

// The column headers of a report list view, sized in the list's own font. QHeaderView sizes
// its sections in a bold font, in case a section is ever highlighted; ours never are, and
// measuring in bold loads a second font file for the header's height alone.
class ReportListHeader : public QHeaderView {
  Q_OBJECT

 public:
  explicit ReportListHeader(QWidget* parent);

 protected:
  QSize sectionSizeFromContents(int logicalIndex) const override;
};

}  // namespace kmr4150
