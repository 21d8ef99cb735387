#include "TabControl.h"

#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>

namespace kmr4150 {
namespace {

// The pages start this far below the top of the control, leaving the tall tab strip free.
constexpr int kPageTop = 41;

}  // namespace

TabControl::TabControl(QWidget* parent) : QWidget(parent), bar_(new QTabBar(this)) {
  bar_->setDrawBase(false);
  bar_->setExpanding(false);
  bar_->move(2, 0);
  // Only the user's changes notify: SetCurSel changes the selection quietly.
  connect(bar_, &QTabBar::currentChanged, this, &TabControl::SelChange);
}

void TabControl::InsertItem(int index, const QString& text) {
  bar_->insertTab(index, text);
  bar_->adjustSize();
}

void TabControl::SetCurSel(int index) {
  const QSignalBlocker quiet(bar_);
  bar_->setCurrentIndex(index);
}

int TabControl::GetCurSel() const { return bar_->currentIndex(); }

void TabControl::SetItemHeightExtra(int extraPixels) {
  const int height = bar_->tabRect(0).height() + extraPixels;
  bar_->setStyleSheet(QStringLiteral("QTabBar::tab { min-height: %1px; }").arg(height));
  bar_->adjustSize();
}

QRect TabControl::PageRect() const { return rect().adjusted(1, kPageTop, -1, -1); }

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
