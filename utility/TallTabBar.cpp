#include "TallTabBar.h"

namespace kmr4150 {

TallTabBar::TallTabBar(QWidget* parent) : QTabBar(parent) {}

void TallTabBar::SetExtraHeight(int extraPixels) {
  extraHeight_ = extraPixels;
  // The bar caches its tabs' sizes; a change of the tab text relays them out anew.
  setTabText(0, tabText(0));
  adjustSize();
}

QSize TallTabBar::tabSizeHint(int index) const {
  return QTabBar::tabSizeHint(index) + QSize(0, extraHeight_);
}

}  // namespace kmr4150
