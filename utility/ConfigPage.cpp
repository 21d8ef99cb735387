#include "ConfigPage.h"

#include "DialogUnits.h"

namespace kmr4150 {

ConfigPage::ConfigPage(const DialogTemplate& dialogTemplate, QWidget& parent)
    : QWidget(&parent), template_(dialogTemplate) {
  hide();
  resize(DialogUnits(font()).ToPixels(template_.cx, template_.cy));
}

const DialogControls& ConfigPage::Controls() const {
  // Pages are never const objects; only the accessor is, for the pages' const queries.
  if (!controlsBuilt_) const_cast<ConfigPage*>(this)->BuildControls();
  return controls_;
}

void ConfigPage::setVisible(bool visible) {
  // Built before the page shows, so the new controls show with it.
  if (visible && !controlsBuilt_) BuildControls();
  QWidget::setVisible(visible);
}

void ConfigPage::BuildControls() {
  controlsBuilt_ = true;
  controls_.BuildControls(template_, *this);
  OnControlsBuilt();
}

void ConfigPage::ReportCommand(bool succeeded, const QString& successText,
                               const QString& failureText, const std::function<void()>& onSuccess) {
  emit ResultText(succeeded ? successText : failureText);
  if (succeeded && onSuccess) onSuccess();
}

}  // namespace kmr4150
