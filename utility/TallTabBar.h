#pragma once

#include <QTabBar>

namespace kmr4150 {

// A tab strip whose tabs are a fixed number of pixels taller than the style makes them.
// Sizing the tabs here rather than through a style sheet spares the dialog Qt's style
// sheet machinery.
class TallTabBar : public QTabBar {
  Q_OBJECT

 public:
  explicit TallTabBar(QWidget* parent = nullptr);

  void SetExtraHeight(int extraPixels);

 protected:
  QSize tabSizeHint(int index) const override;

 private:
  int extraHeight_ = 0;
};

}  // namespace kmr4150
