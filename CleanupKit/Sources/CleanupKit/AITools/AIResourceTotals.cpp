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

// The resources that count, in sorted order, as pointers into `resources`: sorting pointers
// spares copying every resource's captured snapshot.
std::vector<const AIResource*> kept(const std::vector<AIResource>& resources) {
  std::vector<const AIResource*> all;
  all.reserve(resources.size());
  for (const AIResource& resource : resources) {
    all.push_back(&resource);
  }
  // Equal components: more bytes first.
  const std::vector<const AIResource*> sorted =
      Detail::stableSortedByKey(std::move(all), [](const AIResource* resource) {
        return std::pair(componentKey(resource->path),
                         std::numeric_limits<std::uint64_t>::max() - resource->bytes);
      });
  std::vector<const AIResource*> counted;
  const std::string* lastKept = nullptr;
  std::unordered_set<std::string_view> seenPaths;
  std::unordered_set<std::string_view> seenIdentities;
  seenPaths.reserve(sorted.size());
  seenIdentities.reserve(sorted.size());
  for (const AIResource* resource : sorted) {
    if (lastKept != nullptr && isNestedOrEqual(resource->path, *lastKept)) {
      continue;
    }
    if (!seenPaths.insert(resource->path).second) {
      continue;
    }
    if (!seenIdentities.insert(resource->identity).second) {
      continue;
    }
    lastKept = &resource->path;
    counted.push_back(resource);
  }
  return counted;
}

}  // namespace

std::vector<AIResource> unique(const std::vector<AIResource>& resources) {
  std::vector<AIResource> copies;
  for (const AIResource* resource : kept(resources)) {
    copies.push_back(*resource);
  }
  return copies;
}

std::uint64_t bytes(const std::vector<AIResource>& resources) {
  std::uint64_t total = 0;
  for (const AIResource* resource : kept(resources)) {
    if (resource->bytes > std::numeric_limits<std::uint64_t>::max() - total) {
      return std::numeric_limits<std::uint64_t>::max();
    }
    total += resource->bytes;
  }
  return total;
}

}  // namespace corvane::AIResourceTotals
