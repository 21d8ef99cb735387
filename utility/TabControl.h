#pragma once

#include <QWidget>

class QTabBar;

namespace kmr4150 {

// A tab strip over a frame whose children are the pages. Unlike QTabWidget it leaves
// showing and hiding the pages to its owner, which decides per tab what selecting it does.
class TabControl : public QWidget {
  Q_OBJECT

 public:
  explicit TabControl(QWidget* parent = nullptr);

  void InsertItem(int index, const QString& text);
  void SetCurSel(int index);
  int GetCurSel() const;
  QTabBar& Bar() const { return *bar_; }

  // Makes the tab items taller by extraPixels than their text needs.
  void SetItemHeightExtra(int extraPixels);

  // The area left for the pages: the client area below the tabs, inside the frame.
  QRect PageRect() const;

 signals:
  // The user selected another tab.
  void SelChange();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTabBar* bar_;
};

}  // namespace kmr4150
