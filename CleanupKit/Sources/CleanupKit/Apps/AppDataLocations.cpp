/*
 * Decides whether a path belongs to the places reserved for large application data. The roots are
 * built from the context's home folder, and both path and root are normalized before they are
 * compared, so a link in either doesn't change the answer.
 */
#include <array>

#include <CleanupKit/Apps/AppDataLocations.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::AppDataLocations {
namespace {

// Each suffix needs its leading slash, as it is appended to the home folder as plain text. The
// array size must match the list: a missing entry would be an empty suffix and make the whole home
// folder an allowed root.
constexpr std::array<std::string_view, 13> rootSuffixes = {
    "/Library/Application Support/com.apple.wallpaper/aerials",
    "/Library/Application Support/com.netease.mumu.nemux",
    "/Library/Application Support/Talvoro",
    "/.colima",
    "/.ollama",
    "/.lmstudio",
    "/.cache/llama.cpp",
    "/.cache/whisper",
    "/Music/Music Library.musiclibrary",
    "/Music/Music",
    "/Movies/TV",
    "/Movies/Videos",
    "/Pictures/Photos Library.photoslibrary",
};

}  // namespace

std::vector<std::string> allowedRoots(const PlatformContext& context) {
  std::vector<std::string> roots;
  roots.reserve(rootSuffixes.size());
  for (const std::string_view suffix : rootSuffixes) {
    roots.push_back(context.homeDirectory + std::string(suffix));
  }
  return roots;
}

std::string normalize(std::string_view path) {
  return PathGate::normalize(path);
}

bool isUnderAllowedRoot(std::string_view path, const PlatformContext& context) {
  const std::string canonical = normalize(path);
  for (const std::string& root : allowedRoots(context)) {
    if (Path::isEqualOrUnder(canonical, normalize(root))) {
      return true;
    }
  }
  return false;
}

}  // namespace corvane::AppDataLocations
