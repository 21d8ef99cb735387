#include "KMR4150_UtilityDlg.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>

#include "AboutDlg.h"
#include "KMR4150.h"
#include "TabControl.h"
#include "resources/DialogTemplates.h"
#include "resources/ProgramResources.h"

namespace kmr4150 {
namespace {

enum : int { kTabs = 1000, kStatus = 1001, kSave = 1002, kLoadDefault = 1008 };

// Tabs are this much taller than their text needs.
constexpr int kTabExtraHeight = 20;

const char* const kTabTexts[] = {"Config 1", "Config 2", "Config 3", "G-Sensor",
                                 "Tracker",  "Battery",  "PoE",      "Event"};

}  // namespace

CKMR4150_UtilityDlg::CKMR4150_UtilityDlg(Platform& platform)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      platform_(platform),
      page1_(platform.timers),
      pages_{&page1_, &page2_, &page3_, &page4_, &page5_, &page6_, &page7_, &page8_} {
  setFont(DialogControls::DialogFont());
  setWindowIcon(ProgramIcon());
}

CKMR4150_UtilityDlg::~CKMR4150_UtilityDlg() {
  if (created_) OnDestroy();
}

TabControl& CKMR4150_UtilityDlg::Tabs() const { return *controls_.ItemAs<TabControl>(kTabs); }

QLineEdit& CKMR4150_UtilityDlg::StatusLine() const { return *controls_.ItemAs<QLineEdit>(kStatus); }

void CKMR4150_UtilityDlg::Create() {
  if (created_) return;
  created_ = true;
  controls_.Build(kMainDialogTemplate, *this);
  setFixedSize(size());  // not resizable
  OnInitDialog();
}

int CKMR4150_UtilityDlg::DoModal() {
  Create();
  return exec();
}

void CKMR4150_UtilityDlg::OnInitDialog() {
  if (*kAboutMenuText != '\0') {
    auto* about = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(about, &QShortcut::activated, this, &CKMR4150_UtilityDlg::ShowAbout);
  }

  TabControl& tabs = Tabs();
  for (int index = 0; index < kPageCount; ++index)
    tabs.InsertItem(index, QString::fromUtf8(kTabTexts[index]));
  tabs.SetCurSel(0);
  tabs.SetItemHeightExtra(kTabExtraHeight);

  // Pages initialise themselves here, before the device is connected.
  for (ConfigPage* page : pages_) page->Create(tabs);
  const QRect pageRect = tabs.PageRect();
  for (ConfigPage* page : pages_) page->setGeometry(pageRect);
  for (ConfigPage* page : pages_) page->setVisible(page == &page1_);

  StatusLine().hide();

  std::int32_t major = 0;
  std::int32_t minor = 0;
  Get_DLL_Version(&major, &minor);
  StatusLine().setText(QString::asprintf("DLL ver : %d.%d", major, minor));

  if (Connect() != 1)
    platform_.messageBoxes.Show(this, QStringLiteral("Connect to device failed!!!"));

  page1_.StartStagedRead();

  connect(&tabs, &TabControl::SelChange, this, &CKMR4150_UtilityDlg::OnSelChangeTab);
  connect(controls_.ItemAs<QPushButton>(kSave), &QPushButton::clicked, this,
          &CKMR4150_UtilityDlg::OnSave);
  connect(controls_.ItemAs<QPushButton>(kLoadDefault), &QPushButton::clicked, this,
          &CKMR4150_UtilityDlg::OnLoadDefault);
}

void CKMR4150_UtilityDlg::OnSelChangeTab() {
  StatusLine().clear();
  for (ConfigPage* page : pages_) page->hide();
  int index = Tabs().GetCurSel();
  if (index < 0 || index >= kPageCount) {
    Tabs().SetCurSel(0);
    index = 0;
  }
  ConfigPage& page = Page(index);
  page.show();
  page.OnTabSelected();
}

void CKMR4150_UtilityDlg::OnSave() {
  StatusLine().setText(SetFlashUpdate() == 1 ? QStringLiteral("Update Flash Success.")
                                             : QStringLiteral("Update Flash Failed!!!"));
}

void CKMR4150_UtilityDlg::OnLoadDefault() {
  StatusLine().setText(SetLoadDefault() == 1 ? QStringLiteral("Load Default Success.")
                                             : QStringLiteral("Load Default Failed!!!"));
}

void CKMR4150_UtilityDlg::OnDestroy() { Disconnect(); }

void CKMR4150_UtilityDlg::ShowAbout() {
  CAboutDlg about(this);
  about.exec();
}

void CKMR4150_UtilityDlg::contextMenuEvent(QContextMenuEvent* event) {
  // The window manager owns the title-bar menu, so the About item lives in the dialog's own.
  if (*kAboutMenuText == '\0') return;
  QMenu menu(this);
  menu.addAction(QString::fromUtf8(kAboutMenuText), this, &CKMR4150_UtilityDlg::ShowAbout);
  menu.exec(event->globalPos());
}

void CKMR4150_UtilityDlg::keyPressEvent(QKeyEvent* event) {
  // Enter ends the dialog like Esc does, whichever control has the focus.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace kmr4150
