// The AI tool guard's folders for one user, in their physical form, prepared once per scan step.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <CleanupKit/AITools/AITool.hpp>
#include <PlatformKit/UserFolders.hpp>

namespace corvane::Detail {

struct AIToolRoots {
  // Every tool's data and cache folders with their tool, in tool order, then the cache targets.
  std::vector<std::pair<AITool, std::string>> roots;
  // The cache folders a junk cleanup may touch.
  std::vector<std::string> cacheTargets;
};

// The roots of the user of `folders`: prepared afresh, or the calling thread's resolution memo's.
[[nodiscard]] std::shared_ptr<const AIToolRoots> aiToolRoots(const UserFolders& folders);

}  // namespace corvane::Detail
