/*
 * Hands out control-free page frames from a constant table, by template id.
 */
#include <array>

#include "PageTemplates.h"

namespace kmr4150 {
namespace {

constexpr int kFirstEmptyPage = 130;
constexpr std::array<DialogTemplate, 7> kEmptyPages{{
    {130, nullptr, kPageWidth, kPageHeight, {}},
    {131, nullptr, kPageWidth, kPageHeight, {}},
    {132, nullptr, kPageWidth, kPageHeight, {}},
    {133, nullptr, kPageWidth, kPageHeight, {}},
    {134, nullptr, kPageWidth, kPageHeight, {}},
    {135, nullptr, kPageWidth, kPageHeight, {}},
    {136, nullptr, kPageWidth, kPageHeight, {}},
}};

}  // namespace

const DialogTemplate& EmptyPageTemplate(int templateId) {
  // Entries must stay in id order without gaps: 132 reads index 2. An id below 130 wraps to a huge
  // index, so at() throws for it too.
  return kEmptyPages.at(static_cast<std::size_t>(templateId - kFirstEmptyPage));
}

}  // namespace kmr4150
