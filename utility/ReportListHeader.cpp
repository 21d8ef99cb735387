/*
 * Measures a header section through the style with its index and text filled in, leaving the
 * option's font as initStyleOption set it.
 */
#include "ReportListHeader.h"

#include <QStyle>
#include <QStyleOptionHeader>

namespace kmr4150 {

ReportListHeader::ReportListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

QSize ReportListHeader::sectionSizeFromContents(int logicalIndex) const {
  QStyleOptionHeader option;
  initStyleOption(&option);
  option.section = logicalIndex;
  // Without a model the section is measured with empty text.
  if (model() != nullptr) {
    option.text = model()->headerData(logicalIndex, orientation()).toString();
  }
  return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
}

}  // namespace kmr4150
