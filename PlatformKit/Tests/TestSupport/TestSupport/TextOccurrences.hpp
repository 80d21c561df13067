// How often a piece of text occurs in another, overlapping occurrences included.
#pragma once

#include <cstddef>
#include <string_view>

namespace corvane::testing {

inline std::size_t occurrences(std::string_view text, std::string_view piece) {
  std::size_t count = 0;
  for (auto at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace corvane::testing
