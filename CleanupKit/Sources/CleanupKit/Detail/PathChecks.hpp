// Checks on path texts that the descriptor walks share before they open anything.
#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

namespace corvane::Detail {

// The non-empty parts of `path` between "/" characters, taken literally: "." and ".." stay.
[[nodiscard]] inline std::vector<std::string_view> literalComponents(std::string_view path) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) {
      components.push_back(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return components;
}

// Absolute, without NUL bytes and without ".." components: a path that cannot climb out of what
// it names.
[[nodiscard]] inline bool isConfinedAbsolutePath(std::string_view path) {
  if (!path.starts_with('/') || path.find('\0') != std::string_view::npos) {
    return false;
  }
  const std::vector<std::string_view> components = literalComponents(path);
  return std::none_of(components.begin(), components.end(),
                      [](std::string_view component) { return component == ".."; });
}

}  // namespace corvane::Detail
