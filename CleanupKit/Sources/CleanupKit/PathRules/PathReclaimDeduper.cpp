/*
 * Each path becomes the key of the location a move acts on, and a set drops equal keys. The
 * remaining keys are sorted by component, then walked once, each compared only with the last one
 * kept. That single comparison is enough because the sort puts a folder directly before everything
 * it contains.
 */
#include <algorithm>
#include <set>
#include <utility>

#include <CleanupKit/Detail/KeyedSort.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/PathRules/PathReclaimDeduper.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::PathReclaimDeduper {
namespace {

// Non-empty pieces between "/" separators; "/" has none.
std::vector<std::string> componentList(std::string_view path) {
  std::vector<std::string> components = Path::components(path);
  // Without the root component "/" has an empty list, which sorts before all others, so it is kept
  // first and can absorb the rest.
  if (!components.empty() && components.front() == "/") {
    components.erase(components.begin());
  }
  return components;
}

// The set's plain text order would put "/a b" between "/a" and "/a/c", because a space sorts
// before "/".
std::vector<std::string> componentSorted(const std::set<std::string>& paths) {
  return Detail::stableSortedByKey(std::vector<std::string>(paths.begin(), paths.end()),
                                   componentList);
}

}  // namespace

std::string unitKey(std::string_view path) {
  const std::string lexical = PathGate::standardizeOnly(path);
  if (lexical != "/" && FileSystem::isSymbolicLink(lexical)) {
    return Path::appendingComponent(PathGate::normalize(Path::deletingLastComponent(lexical)),
                                    Path::lastComponent(lexical));
  }
  return PathGate::normalize(lexical);
}

std::vector<std::string> nonOverlappingPaths(const std::vector<std::string>& paths) {
  std::set<std::string> distinct;
  for (const std::string& path : paths) {
    distinct.insert(unitKey(path));
  }
  std::vector<std::string> kept;
  for (std::string& path : componentSorted(distinct)) {
    if (!kept.empty()) {
      // With "/a", "/a/c", "/a b", the second is dropped and the third stays, since "/a b" is no
      // child of "/a".
      const std::string& last = kept.back();
      if (path == last || (last == "/" && path.starts_with('/')) ||
          Path::isStrictlyUnder(path, last)) {
        continue;
      }
    }
    kept.push_back(std::move(path));
  }
  return kept;
}

}  // namespace corvane::PathReclaimDeduper
