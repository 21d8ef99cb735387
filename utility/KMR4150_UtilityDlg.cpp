#include "KMR4150_UtilityDlg.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>

#include "AboutDlg.h"
#include "AppMainWindow.h"
#include "CloseAfterCommands.h"
#include "DeviceResult.h"
#include "FlashStorage.h"
#include "KMR4150.h"
#include "PageShortcuts.h"
#include "RunningCommand.h"
#include "TabControl.h"
#include "pages/DialogConfigTab1.h"
#include "pages/DialogConfigTab2.h"
#include "pages/DialogConfigTab3.h"
#include "pages/DialogConfigTab4.h"
#include "pages/DialogConfigTab5.h"
#include "pages/DialogConfigTab6.h"
#include "pages/DialogConfigTab7.h"
#include "pages/DialogConfigTab8.h"
#include "resources/MainDialogTemplate.h"
#include "resources/ProgramResources.h"

namespace kmr4150 {
namespace {

using namespace main_dialog;

// Tabs are this much taller than their text needs.
constexpr int kTabExtraHeight = 20;

}  // namespace

CKMR4150_UtilityDlg::CKMR4150_UtilityDlg(Platform& platform, const QFont& font)
    : FixedSizeDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      platform_(platform) {
  setFont(font);
  setWindowIcon(ProgramIcon());
  BuildFace(kMainDialogTemplate, controls_);

  // The page table, in tab order.
  TabControl& tabs = Tabs();
  AddPage(*new CDialogConfigTab1(tabs, platform), "Config 1");
  AddPage(*new CDialogConfigTab2(tabs, platform), "Config 2");
  AddPage(*new CDialogConfigTab3(tabs, platform), "Config 3");
  AddPage(*new CDialogConfigTab4(tabs, platform), "G-Sensor");
  AddPage(*new CDialogConfigTab5(tabs, platform), "Tracker");
  AddPage(*new CDialogConfigTab6(tabs, platform), "Battery");
  AddPage(*new CDialogConfigTab7(tabs, platform), "PoE");
  AddPage(*new CDialogConfigTab8(tabs, platform), "Event");
  tabs.SetCurSel(0);
  tabs.SetItemHeightExtra(kTabExtraHeight);

  connect(&tabs, &TabControl::SelChange, this, &CKMR4150_UtilityDlg::OnSelChangeTab);
  AddPageShortcuts(tabs);
  connect(&controls_[kSave], &QPushButton::clicked, this, &CKMR4150_UtilityDlg::OnSave);
  connect(&controls_[kLoadDefault], &QPushButton::clicked, this,
          &CKMR4150_UtilityDlg::OnLoadDefault);
  new CloseAfterCommands(*this);
  if (*kAboutMenuText != '\0') {
    auto* about = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(about, &QShortcut::activated, this, &CKMR4150_UtilityDlg::ShowAbout);
  }
}

void CKMR4150_UtilityDlg::AddPage(ConfigPage& page, const char* title) {
  Tabs().AddPage(page, QString::fromUtf8(title));
  pages_.push_back(&page);
  connect(&page, &ConfigPage::ResultText, this, &CKMR4150_UtilityDlg::ShowResultText);
}

CKMR4150_UtilityDlg::~CKMR4150_UtilityDlg() {
  if (created_) OnDestroy();
}

TabControl& CKMR4150_UtilityDlg::Tabs() const { return controls_[kTabs]; }

QLineEdit& CKMR4150_UtilityDlg::StatusLine() const { return controls_[kStatusLine]; }

void CKMR4150_UtilityDlg::Create() {
  if (created_) return;
  created_ = true;
  OnInitDialog();
}

int CKMR4150_UtilityDlg::DoModal() {
  Create();
  return exec();
}

void CKMR4150_UtilityDlg::OnInitDialog() {
  // Pages initialise themselves here, before the device is connected.
  for (ConfigPage* page : pages_) page->OnInitDialog();
  Page(0).show();

  StatusLine().hide();

  std::int32_t major = 0;
  std::int32_t minor = 0;
  Get_DLL_Version(&major, &minor);
  StatusLine().setText(QString::asprintf("DLL ver : %d.%d", major, minor));

  if (!settings::Succeeded(Connect()))
    platform_.messageBoxes.Show(this, QStringLiteral("Connect to device failed!!!"));

  Page(0).OnTabSelected();
}

void CKMR4150_UtilityDlg::OnSelChangeTab() {
  StatusLine().clear();
  for (ConfigPage* page : pages_) page->hide();
  int index = Tabs().GetCurSel();
  if (index < 0 || index >= PageCount()) {
    Tabs().SetCurSel(0);
    index = 0;
  }
  ConfigPage& page = Page(index);
  page.show();
  page.OnTabSelected();
}

void CKMR4150_UtilityDlg::OnSave() {
  const RunningCommand command(*this);
  const bool saved =
      platform_.boardWrites.Succeeded([] { return settings::SaveSettingsIntoFlash().Succeeded(); });
  StatusLine().setText(saved ? QStringLiteral("Update Flash Success.")
                             : QStringLiteral("Update Flash Failed!!!"));
}

void CKMR4150_UtilityDlg::OnLoadDefault() {
  const RunningCommand command(*this);
  const bool loaded =
      platform_.boardWrites.Succeeded([] { return settings::LoadDefaultSettings().Succeeded(); });
  StatusLine().setText(loaded ? QStringLiteral("Load Default Success.")
                              : QStringLiteral("Load Default Failed!!!"));
}

void CKMR4150_UtilityDlg::OnDestroy() {
  // Disconnect is the last call into the device library: nothing of the pages may reach it
  // afterwards.
  for (ConfigPage* page : pages_) page->OnCloseDialog();
  Disconnect();
}

void CKMR4150_UtilityDlg::ShowResultText(const QString& text) {
  // Result texts go through the application's main window: without one they go nowhere.
  if (AppMainWindow() == this) StatusLine().setText(text);
}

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
  // As in any dialog: Enter on a focused push button presses it, Enter elsewhere is the
  // default OK, which ends the dialog. Buttons are not auto-default (that would make the
  // first of them the default), so their Enter comes here.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
      button->click();
    } else {
      accept();
    }
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace kmr4150
