// A page's queries as a table of rows, each named as the page's query is ("ReadAPN"), from
// which the page builds its staged read and by which its tests run one query on its own.
#pragma once

#include <algorithm>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kmr4150 {

// The row whose query is name; a name that no row has is the caller's mistake.
template <class Row>
const Row& QueryRow(std::span<const Row> rows, std::string_view name) {
  const auto row = std::ranges::find(rows, name, &Row::query);
  if (row == rows.end()) throw std::invalid_argument("no query " + std::string(name));
  return *row;
}

}  // namespace kmr4150
