#include "ConfigPage.h"

#include "StatusLine.h"

namespace kmr4150 {

ConfigPage::ConfigPage(const DialogTemplate& dialogTemplate) : template_(dialogTemplate) {}

void ConfigPage::Create(QWidget& parent) {
  setParent(&parent);
  hide();
  controls_.Build(template_, *this);
  OnInitDialog();
}

void ConfigPage::ReportCommand(bool succeeded, const QString& successText,
                               const QString& failureText, const std::function<void()>& onSuccess) {
  WriteStatusLine(succeeded ? successText : failureText);
  if (succeeded && onSuccess) onSuccess();
}

}  // namespace kmr4150
