#include "PageShortcuts.h"

#include <QKeySequence>
#include <QShortcut>
#include <QTabBar>

#include "TabControl.h"

namespace kmr4150 {
namespace {

void AddShortcut(TabControl& tabs, const QKeySequence& keys, int step) {
  // The tabs' window owns the shortcut, so that it works whatever control has the focus.
  auto* shortcut = new QShortcut(keys, tabs.window());
  QObject::connect(shortcut, &QShortcut::activated, &tabs, [&tabs, step] {
    QTabBar& bar = tabs.Bar();
    const int count = bar.count();
    if (count == 0) return;
    // Through the bar's own selection, which is what a click does.
    bar.setCurrentIndex(((bar.currentIndex() + step) % count + count) % count);
  });
}

}  // namespace

void AddPageShortcuts(TabControl& tabs) {
  AddShortcut(tabs, QKeySequence(Qt::CTRL | Qt::Key_Tab), 1);
  AddShortcut(tabs, QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1);
  // Shift+Tab arrives as Backtab.
  AddShortcut(tabs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1);
  AddShortcut(tabs, QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1);
}

}  // namespace kmr4150
