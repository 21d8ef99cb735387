#pragma once

#include <QWidget>
#include <vector>

class QTabBar;

namespace kmr4150 {

class TallTabBar;

// A tab strip over a frame whose children are the pages. Unlike QTabWidget it leaves
// showing and hiding the pages to its owner, which decides per tab what selecting it does;
// it only keeps every page in the area below the tabs.
class TabControl : public QWidget {
  Q_OBJECT

 public:
  explicit TabControl(QWidget* parent = nullptr);

  // Appends a tab with its page, which becomes a hidden child of the control.
  void AddPage(QWidget& page, const QString& title);
  void SetCurSel(int index);
  int GetCurSel() const;
  QTabBar& Bar() const;

  // Makes the tab items taller by extraPixels than their text needs.
  void SetItemHeightExtra(int extraPixels);

  // The area left for the pages: the client area below the tabs as they are drawn, inside
  // the frame.
  QRect PageRect() const;

 signals:
  // The user selected another tab.
  void SelChange();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void PlacePages();

  TallTabBar* bar_;
  std::vector<QWidget*> pages_;
};

}  // namespace kmr4150
