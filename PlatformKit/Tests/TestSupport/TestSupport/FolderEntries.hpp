// The names in a folder, sorted, for comparing what a move left behind; none when it cannot be
// read.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <PlatformKit/FileSystem.hpp>

namespace corvane::testing {

inline std::vector<std::string> sortedEntryNames(const std::string& folder) {
  Result<std::vector<std::string>> names = FileSystem::contentsOfDirectory(folder);
  std::vector<std::string> sorted = names ? std::move(*names) : std::vector<std::string>{};
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

}  // namespace corvane::testing
