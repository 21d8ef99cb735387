#pragma once

#include "../DialogTemplate.h"

namespace kmr4150 {

// Controls of the "Event" page, shared by its template and its code.
namespace config_tab8 {
inline constexpr ListBoxId kEventLog{1032};
}  // namespace config_tab8

extern const DialogTemplate kConfigTab8Template;  // 136

}  // namespace kmr4150
