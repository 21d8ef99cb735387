#pragma once

#include <QPushButton>
#include <QWidget>
#include <functional>

#include "DialogControls.h"
#include "DialogTemplate.h"
#include "RunningCommand.h"

namespace kmr4150 {

// One page of the main dialog's tab control: a borderless child dialog, sized from its
// template when it is constructed and hidden until the main dialog shows it.
//
// Every page is created at start, but most are never shown in a run: a page builds its
// controls from its template only when first shown or first needed (any use of Controls()),
// and then runs OnControlsBuilt. What the user and the device see is the same as if the
// controls had been built with the page; start-up only skips the widgets nobody looks at.
class ConfigPage : public QWidget {
  Q_OBJECT

 public:
  ConfigPage(const DialogTemplate& dialogTemplate, QWidget& parent);
  ~ConfigPage() override = default;

  // The page's initialisation with the device, when the main dialog's window initialises:
  // before the device is connected.
  virtual void OnInitDialog() {}
  // The page's end with the device, when the main dialog's window goes: before the device
  // is disconnected. Withdraws whatever OnInitDialog registered with the device.
  virtual void OnCloseDialog() {}

  // What selecting the page's tab starts, as a rule the staged read.
  virtual void OnTabSelected() {}

  // The page's controls, built on first use. Building them changes nothing a caller
  // could observe of the page, so the page counts as unchanged.
  const DialogControls& Controls() const;

  void setVisible(bool visible) override;

 signals:
  // A command's result text, for the status line.
  void ResultText(const QString& text);

 protected:
  // Sets the controls up once they exist, as the page's dialog initialisation does: fills
  // choice lists, puts initial texts, wires buttons (OnClicked).
  virtual void OnControlsBuilt() {}

  // Ends a command: reports its result text, then, on success, runs onSuccess (as a rule
  // the query of the command's group).
  void ReportCommand(bool succeeded, const QString& successText, const QString& failureText,
                     const std::function<void()>& onSuccess = {});

  // Runs handler, a command of the page, when the button is clicked.
  template <class Page>
  void OnClicked(ButtonId button, void (Page::*handler)()) {
    auto* page = static_cast<Page*>(this);
    connect(&Controls()[button], &QPushButton::clicked, page, [page, handler] {
      const RunningCommand command(*page);
      (page->*handler)();
    });
  }

 private:
  void BuildControls();

  const DialogTemplate& template_;
  DialogControls controls_;
  bool controlsBuilt_ = false;
};

}  // namespace kmr4150
