// The overlap test the in-use guards use to decide which tool or browser a path concerns.
#pragma once

#include <string_view>

namespace corvane::Detail {

// True when the two paths are equal, one lies inside the other, or either is "/" (which holds
// every path). Both are expected in the same form; comparison is exact.
[[nodiscard]] inline bool pathsOverlap(std::string_view a, std::string_view b) {
  const auto inside = [](std::string_view path, std::string_view root) {
    return path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/';
  };
  return a == b || a == "/" || b == "/" || inside(a, b) || inside(b, a);
}

}  // namespace corvane::Detail
