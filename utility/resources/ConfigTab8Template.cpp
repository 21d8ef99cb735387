/*
 * Lays out the "Event" page as one list box, inset 7 units on each side of the page.
 */
#include "ConfigTab8Template.h"

#include "PageTemplates.h"

namespace kmr4150 {
namespace {

using namespace config_tab8;

constexpr DialogControl kControls[] = {
    {kEventLog, 7, 7, 452, 221, AccessibleName{"Event Log"}},
};

}  // namespace

const DialogTemplate kConfigTab8Template{136, nullptr, kPageWidth, kPageHeight, kControls};

}  // namespace kmr4150
