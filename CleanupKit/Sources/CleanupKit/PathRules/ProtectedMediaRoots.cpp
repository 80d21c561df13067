#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/PathRules/ProtectedMediaRoots.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::ProtectedMediaRoots {

std::vector<std::string> list(const PlatformContext& context) {
  std::vector<std::string> roots;
  roots.reserve(suffixes.size());
  for (const std::string_view suffix : suffixes) {
    roots.push_back(context.homeDirectory + std::string(suffix));
  }
  return roots;
}

bool contains(std::string_view path, const PlatformContext& context) {
  const std::string candidate = PathGate::normalize(path);
  for (const std::string& root : list(context)) {
    if (Path::isEqualOrUnder(candidate, PathGate::normalize(root))) {
      return true;
    }
  }
  return false;
}

}  // namespace corvane::ProtectedMediaRoots
