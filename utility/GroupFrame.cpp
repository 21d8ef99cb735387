/*
 * Paints an etched rectangle lowered by half a text height, then lays the title across its top
 * edge. SetTitle also feeds the accessible name and schedules the repaint.
 */
#include "GroupFrame.h"

#include <qdrawutil.h>

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace kmr4150 {

GroupFrame::GroupFrame(const QString& title, QWidget* parent) : QWidget(parent) { SetTitle(title); }

void GroupFrame::SetTitle(const QString& title) {
  title_ = title;
  setAccessibleName(title);
  update();
}

void GroupFrame::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const QFontMetrics metrics(font());
  // The frame's top edge runs through the middle of the title.
  qDrawShadeRect(&painter, rect().adjusted(0, metrics.height() / 2, 0, 0), palette(),
                 /*sunken=*/true);
  if (title_.isEmpty()) return;
  const int gap = metrics.averageCharWidth() / 2;
  const QRect titleRect(metrics.averageCharWidth(), 0, metrics.horizontalAdvance(title_) + 2 * gap,
                        metrics.height());
  // Clears the edge behind the title, so it comes after the frame and before the text; an empty
  // title has already returned, leaving the edge unbroken.
  painter.fillRect(titleRect, palette().window());
  style()->drawItemText(&painter, titleRect, Qt::AlignCenter | Qt::TextSingleLine, palette(),
                        isEnabled(), title_, QPalette::WindowText);
}

}  // namespace kmr4150
