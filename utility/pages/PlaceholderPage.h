#pragma once

#include "../ConfigPage.h"

namespace kmr4150 {

// A page frame without controls, standing for a page that is not built yet.
class PlaceholderPage final : public ConfigPage {
  Q_OBJECT

 public:
  PlaceholderPage(QWidget& parent, int templateId);
};

}  // namespace kmr4150
