// The overlap test the in-use guards use to decide which tool or browser a path concerns, and
// the folders by which they judge a home.
#pragma once

#include <optional>
#include <string_view>

#include <PlatformKit/Path.hpp>
#include <PlatformKit/UserFolders.hpp>

namespace corvane::Detail {

// True when the two paths are equal, one lies inside the other, or either is "/" (which holds
// every path). Both are expected in the same form; comparison is exact.
[[nodiscard]] inline bool pathsOverlap(std::string_view a, std::string_view b) {
  const auto inside = [](std::string_view path, std::string_view root) {
    return path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/';
  };
  return a == b || a == "/" || b == "/" || inside(a, b) || inside(b, a);
}

// The folders by which a guard that knows the user folders `own` judges `home`: `own` for their
// home, the defaults below `home` for any other, which are kept in `defaults`: `own` is not
// copied.
[[nodiscard]] inline const UserFolders& foldersJudging(const std::optional<UserFolders>& own,
                                                       std::string_view home,
                                                       std::optional<UserFolders>& defaults) {
  if (own && Path::standardize(home) == own->home) {
    return *own;
  }
  return defaults.emplace(UserFolders::defaultsFor(home));
}

// The same as a copy.
[[nodiscard]] inline UserFolders foldersJudging(const std::optional<UserFolders>& own,
                                                std::string_view home) {
  std::optional<UserFolders> defaults;
  return foldersJudging(own, home, defaults);
}

}  // namespace corvane::Detail
