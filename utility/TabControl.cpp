#include "TabControl.h"

#include <QEvent>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>

#include "TallTabBar.h"

namespace kmr4150 {

TabControl::TabControl(QWidget* parent) : QWidget(parent), bar_(new TallTabBar(this)) {
  bar_->setDrawBase(false);
  bar_->setExpanding(false);
  bar_->move(2, 0);
  // The tabs' height depends on font and style; the pages follow it.
  bar_->installEventFilter(this);
  // Only the user's changes notify: SetCurSel changes the selection quietly.
  connect(bar_, &QTabBar::currentChanged, this, &TabControl::SelChange);
}

void TabControl::AddPage(QWidget& page, const QString& title) {
  const QSignalBlocker quiet(bar_);
  bar_->addTab(title);
  bar_->adjustSize();
  page.setParent(this);
  page.hide();
  pages_.push_back(&page);
  page.setGeometry(PageRect());
}

void TabControl::SetCurSel(int index) {
  const QSignalBlocker quiet(bar_);
  bar_->setCurrentIndex(index);
}

int TabControl::GetCurSel() const { return bar_->currentIndex(); }

QTabBar& TabControl::Bar() const { return *bar_; }

void TabControl::SetItemHeightExtra(int extraPixels) { bar_->SetExtraHeight(extraPixels); }

QRect TabControl::PageRect() const {
  // One pixel of frame on every side, and the frame's top line just below the tabs.
  return rect().adjusted(1, bar_->geometry().bottom() + 2, -1, -1);
}

void TabControl::PlacePages() {
  const QRect pageRect = PageRect();
  for (QWidget* page : pages_) page->setGeometry(pageRect);
}

bool TabControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == bar_ && event->type() == QEvent::Resize) PlacePages();
  return QWidget::eventFilter(watched, event);
}

void TabControl::resizeEvent(QResizeEvent*) { PlacePages(); }

void TabControl::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionTabWidgetFrame frame;
  frame.initFrom(this);
  frame.rect = rect().adjusted(0, bar_->height() - 1, 0, 0);
  frame.shape = QTabBar::RoundedNorth;
  frame.tabBarSize = bar_->size();
  painter.drawPrimitive(QStyle::PE_FrameTabWidget, frame);
}

}  // namespace kmr4150
