/*
 * Reduces a list of paths to units of which none contains another. Each path becomes a key with
 * its folder resolved but a final link left unfollowed, and a set drops equal keys. Sorting by
 * components then puts a folder directly ahead of its contents, so one pass that compares with the
 * last kept path is enough.
 */
#include <algorithm>
#include <set>
#include <utility>

#include <CleanupKit/PathGate.hpp>
#include <CleanupKit/PathReclaimDeduper.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::PathReclaimDeduper {
namespace {

// Non-empty pieces between "/" separators; "/" has none.
std::vector<std::string> componentList(std::string_view path) {
  std::vector<std::string> components = Path::components(path);
  if (!components.empty() && components.front() == "/") {
    components.erase(components.begin());
  }
  return components;
}

std::vector<std::string> componentSorted(const std::set<std::string>& paths) {
  std::vector<std::pair<std::vector<std::string>, std::string>> keyed;
  keyed.reserve(paths.size());
  for (const std::string& path : paths) {
    keyed.emplace_back(componentList(path), path);
  }
  // Plain text order would put "/a-b" between "/a" and "/a/b", since '-' sorts before '/', and the
  // pass would then miss that "/a" covers "/a/b". By components the order is "/a", "/a/b", "/a-b".
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& left, const auto& right) { return left.first < right.first; });
  std::vector<std::string> sorted;
  sorted.reserve(keyed.size());
  for (auto& entry : keyed) {
    sorted.push_back(std::move(entry.second));
  }
  return sorted;
}

}  // namespace

std::string unitKey(std::string_view path) {
  const std::string lexical = PathGate::standardizeOnly(path);
  // A link counts as itself, not as its destination: only the folder part is resolved.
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
