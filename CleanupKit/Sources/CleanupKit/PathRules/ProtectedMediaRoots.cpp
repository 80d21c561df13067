/*
 * Builds the protected folder list from the platform context on each request, and answers whether
 * a path falls within it by normalizing both the path and each root first, so that the comparison
 * sees two paths in the same form.
 */
#include <CleanupKit/Detail/PathGateRules.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/PathRules/ProtectedMediaRoots.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::ProtectedMediaRoots {

std::vector<std::string> list(const PlatformContext& context) {
  std::vector<std::string> roots;
  roots.reserve(suffixes.size());
  const std::string data = context.userFolders().data;
  const auto addLinuxLibrary = [&](std::string_view folder) {
    if (std::string root = Path::appendingComponent(data, folder); Detail::isPresent(root)) {
      roots.push_back(std::move(root));
    }
  };
  for (const std::string_view suffix : suffixes) {
    roots.push_back(context.homeDirectory + std::string(suffix));
    // With the order of `suffixes`, an existing Rhythmbox folder lands at index 2, right after the
    // music library and before "/Movies/TV".
    if (suffix == musicLibrarySuffix) {
      addLinuxLibrary(musicLibraryFolder);
    }
  }
  addLinuxLibrary(photoLibraryFolder);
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
