#include "ConfigPage.h"

namespace kmr4150 {

ConfigPage::ConfigPage(const DialogTemplate& dialogTemplate, QWidget& parent) : QWidget(&parent) {
  hide();
  controls_.Build(dialogTemplate, *this);
}

void ConfigPage::ReportCommand(bool succeeded, const QString& successText,
                               const QString& failureText, const std::function<void()>& onSuccess) {
  emit ResultText(succeeded ? successText : failureText);
  if (succeeded && onSuccess) onSuccess();
}

}  // namespace kmr4150
