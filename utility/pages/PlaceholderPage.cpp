/*
 * Builds a page frame from an empty template chosen by id.
 */
#include "PlaceholderPage.h"

#include "../resources/PageTemplates.h"

namespace kmr4150 {

PlaceholderPage::PlaceholderPage(QWidget& parent, int templateId)
    : ConfigPage(EmptyPageTemplate(templateId), parent) {}

}  // namespace kmr4150
