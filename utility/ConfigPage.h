#pragma once

#include <QPushButton>
#include <QWidget>
#include <functional>

#include "DialogControls.h"
#include "DialogTemplate.h"

namespace kmr4150 {

// One page of the main dialog's tab control: a borderless child dialog whose controls are
// built from its template when it is constructed, hidden until the main dialog shows it.
class ConfigPage : public QWidget {
  Q_OBJECT

 public:
  ConfigPage(const DialogTemplate& dialogTemplate, QWidget& parent);
  ~ConfigPage() override = default;

  // The page's initialisation with the device, when the main dialog's window initialises:
  // before the device is connected.
  virtual void OnInitDialog() {}

  // What selecting the page's tab starts, as a rule the staged read.
  virtual void OnTabSelected() {}

  const DialogControls& Controls() const { return controls_; }

 signals:
  // A command's result text, for the status line.
  void ResultText(const QString& text);

 protected:
  // Ends a command: reports its result text, then, on success, runs onSuccess (as a rule
  // the query of the command's group).
  void ReportCommand(bool succeeded, const QString& successText, const QString& failureText,
                     const std::function<void()>& onSuccess = {});

  // Runs handler when the button is clicked.
  template <class Page>
  void OnClicked(ButtonId button, void (Page::*handler)()) {
    connect(&controls_[button], &QPushButton::clicked, static_cast<Page*>(this), handler);
  }

 private:
  DialogControls controls_;
};

}  // namespace kmr4150
