#include <algorithm>
#include <limits>
#include <unordered_set>

#include <CleanupKit/AITools/AIResourceTotals.hpp>
#include <CleanupKit/Detail/KeyedSort.hpp>
#include <CleanupKit/Detail/PathChecks.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::AIResourceTotals {
namespace {

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

// The path's components, each canonically composed, joined by NUL. NUL sorts below every other
// byte and never occurs in a path, so these keys order like the component lists (a prefix
// first), and UTF-8 byte order is scalar order.
std::string componentKey(std::string_view path) {
  std::string key;
  key.reserve(path.size());
  bool first = true;
  for (const std::string_view component : Detail::literalComponents(path)) {
    if (!first) {
      key.push_back('\0');
    }
    first = false;
    if (isAscii(component)) {
      key.append(component);
    } else {
      key.append(Text::canonicallyComposed(component));
    }
  }
  return key;
}

bool isNestedOrEqual(std::string_view path, std::string_view folder) {
  return path == folder ||
         (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
}

}  // namespace

std::vector<AIResource> unique(const std::vector<AIResource>& resources) {
  // Equal components: more bytes first.
  std::vector<AIResource> sorted =
      Detail::stableSortedByKey(resources, [](const AIResource& resource) {
        return std::pair(componentKey(resource.path),
                         std::numeric_limits<std::uint64_t>::max() - resource.bytes);
      });
  std::vector<AIResource> kept;
  const std::string* lastKept = nullptr;
  std::unordered_set<std::string_view> seenPaths;
  std::unordered_set<std::string_view> seenIdentities;
  for (const AIResource& resource : sorted) {
    if (lastKept != nullptr && isNestedOrEqual(resource.path, *lastKept)) {
      continue;
    }
    if (!seenPaths.insert(resource.path).second) {
      continue;
    }
    if (!seenIdentities.insert(resource.identity).second) {
      continue;
    }
    lastKept = &resource.path;
    kept.push_back(resource);
  }
  return kept;
}

std::uint64_t bytes(const std::vector<AIResource>& resources) {
  std::uint64_t total = 0;
  for (const AIResource& resource : unique(resources)) {
    if (resource.bytes > std::numeric_limits<std::uint64_t>::max() - total) {
      return std::numeric_limits<std::uint64_t>::max();
    }
    total += resource.bytes;
  }
  return total;
}

}  // namespace corvane::AIResourceTotals
