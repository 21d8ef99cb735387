#pragma once

#include <QString>
#include <QWidget>

namespace kmr4150 {

// A dialog's group box: an etched frame with its title over the top edge, in the dialog's
// font. It only frames the controls drawn inside it, which are its siblings, as in a dialog
// template. Qt's QGroupBox in the Fusion style draws its frame from an image, which loads
// every image format plugin, and its title in a bold font; together they cost about half a
// megabyte of memory for a frame and a line of text.
class GroupFrame : public QWidget {
  Q_OBJECT

 public:
  GroupFrame(const QString& title, QWidget* parent);

  QString Title() const { return title_; }
  void SetTitle(const QString& title);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title_;
};

}  // namespace kmr4150
