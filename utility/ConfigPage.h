#pragma once

#include <QWidget>
#include <functional>

#include "DialogControls.h"
#include "DialogTemplate.h"

namespace kmr4150 {

// One page of the main dialog's tab control: a borderless child dialog created from its
// template, hidden until the main dialog shows it.
class ConfigPage : public QWidget {
  Q_OBJECT

 public:
  explicit ConfigPage(const DialogTemplate& dialogTemplate);
  ~ConfigPage() override = default;

  // Creates the page's controls as a child of parent and initialises the page.
  void Create(QWidget& parent);

  // What selecting the page's tab starts, as a rule the staged read.
  virtual void OnTabSelected() {}

  const DialogControls& Controls() const { return controls_; }

 protected:
  // The page's own initialisation, once its controls exist.
  virtual void OnInitDialog() {}

  // Ends a command: writes its result text into the status line, then, on success,
  // runs onSuccess (as a rule the query of the command's group).
  static void ReportCommand(bool succeeded, const QString& successText, const QString& failureText,
                            const std::function<void()>& onSuccess = {});

 private:
  const DialogTemplate& template_;
  DialogControls controls_;
};

}  // namespace kmr4150
