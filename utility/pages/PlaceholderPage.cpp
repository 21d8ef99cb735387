#include "PlaceholderPage.h"

#include "../resources/DialogTemplates.h"

namespace kmr4150 {

PlaceholderPage::PlaceholderPage(int templateId) : ConfigPage(EmptyPageTemplate(templateId)) {}

}  // namespace kmr4150
