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
  // Ctrl+Shift+Tab arrives as Backtab with Ctrl+Shift, which Qt's shortcuts match against
  // Ctrl+Shift+Tab (X11 offers the key as Tab with its modifiers; elsewhere Qt tries Tab for
  // Backtab). A second shortcut on Ctrl+Shift+Backtab would make the two ambiguous.
  AddShortcut(tabs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1);
  AddShortcut(tabs, QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1);
}

}  // namespace kmr4150
