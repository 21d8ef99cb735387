#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "AboutDlg.h"
#include "DialogControls.h"
#include "KMR4150.h"
#include "KMR4150SimControl.h"

namespace kmr4150::test {
namespace {

// Each line of the About box shows whole, within the box and clear of its button, in the
// dialog's font and in larger ones a desktop may give.
TEST(AboutBoxTest, EveryLineFitsItsLabelAndTheBoxAtTheDialogFontAndAtLargerOnes) {
  QFont larger = QApplication::font();
  struct Case {
    const char* name;
    QFont font;
  };
  const Case cases[] = {
      {"dialog font", DialogControls::DialogFont()},
      {"12 pt",
       [&] {
         larger.setPointSize(12);
         return larger;
       }()},
      {"14 pt",
       [&] {
         larger.setPointSize(14);
         return larger;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget owner;
    owner.setFont(c.font);
    CAboutDlg about(&owner);
    const QRect face(QPoint(0, 0), about.Face().size());
    EXPECT_TRUE(QRect(QPoint(0, 0), about.size()).contains(about.Face().geometry()));
    const auto buttons = about.Face().findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    for (const QPushButton* button : buttons) EXPECT_TRUE(face.contains(button->geometry()));
    EXPECT_FALSE(buttons[0]->geometry().intersects(buttons[1]->geometry()));
    int lines = 0;
    for (const QLabel* label : about.Face().findChildren<QLabel*>()) {
      if (label->text().isEmpty()) continue;  // the icon
      ++lines;
      SCOPED_TRACE(label->text().toStdString());
      EXPECT_GE(label->width(), label->sizeHint().width());
      EXPECT_TRUE(face.contains(label->geometry()));
      for (const QPushButton* button : buttons)
        EXPECT_FALSE(label->geometry().intersects(button->geometry()));
    }
    EXPECT_EQ(lines, 6);
  }
}

// The lines of the box, top to bottom.
QStringList Lines(const CAboutDlg& about) {
  QStringList lines;
  for (const QLabel* label : about.Face().findChildren<QLabel*>()) {
    if (!label->text().isEmpty()) lines << label->text();
  }
  return lines;
}

TEST(AboutBoxTest, SaysWhichDeviceLibraryBiosAndMcuFirmwareRunAndTheLicence) {
  sim::Reset();
  ASSERT_EQ(Connect(), 1);
  sim::SetDllVersion(3, 7);
  ASSERT_TRUE(sim::SetText("Get_BIOS_Version", "R1.07 2026-11-02"));
  ASSERT_TRUE(sim::SetOutputs("GetMCUVersion", {12}));
  {
    QWidget owner;
    const CAboutDlg about(&owner);
    const QStringList lines = Lines(about);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "KMR4150_Utility, Version 1.0");
    // The file the loader took, which tells the simulated board from a vendor's library.
    EXPECT_TRUE(lines[2].startsWith("Device library: /")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].contains("libKMR4150.so")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith(", version 3.7")) << lines[2].toStdString();
    EXPECT_EQ(lines[3], "BIOS: R1.07 2026-11-02");
    EXPECT_EQ(lines[4], "MCU firmware: PX318M12");
    EXPECT_EQ(lines[5], "Free software under the MIT License");
  }
  sim::FailFunction("Get_BIOS_Version");
  sim::FailFunction("GetMCUVersion");
  {
    QWidget owner;
    const CAboutDlg about(&owner);
    const QStringList lines = Lines(about);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[3], "BIOS: not reported by the board");
    EXPECT_EQ(lines[4], "MCU firmware: not reported by the board");
  }
  sim::Reset();
}

TEST(AboutBoxTest, AboutQtShowsQtsOwnBoxOverTheAboutBox) {
  QWidget owner;
  CAboutDlg about(&owner);
  QPushButton* aboutQt = nullptr;
  for (QPushButton* button : about.Face().findChildren<QPushButton*>()) {
    if (button->text() == "About Qt") aboutQt = button;
  }
  ASSERT_NE(aboutQt, nullptr);
  QString title;
  QWidget* parent = nullptr;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    poll.stop();
    title = box->windowTitle();
    parent = box->parentWidget();
    box->accept();
  });
  poll.start();
  aboutQt->click();
  EXPECT_EQ(title, "About Qt");
  EXPECT_EQ(parent, &about);
}

}  // namespace
}  // namespace kmr4150::test
