/*
 * Compares a path as lowercased text with each listed root, joined to the home or data folder
 * where the list is relative. One match is enough.
 */
#include <algorithm>
#include <string>

#include <PlatformKit/Path.hpp>
#include <PlatformKit/SecretFolders.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::SecretFolders {

bool contains(std::string_view path, std::string_view home, std::string_view dataFolder) {
  const std::string lowered = Text::lowercased(path);
  const auto under = [&lowered](const std::string& root) {
    // Only the root is standardised here, so the caller must pass a standardised path. Both sides
    // are lowercased: "/home/ann/.SSH/id" lies under "/home/ann/.ssh".
    return Path::isEqualOrUnder(lowered, Text::lowercased(Path::standardize(root)));
  };
  const auto underHome = [&](std::string_view suffix) {
    return under(std::string(home) + std::string(suffix));
  };
  const auto underData = [&](std::string_view name) {
    return !dataFolder.empty() && under(Path::appendingComponent(dataFolder, name));
  };
  return std::any_of(homeSuffixes.begin(), homeSuffixes.end(), underHome) ||
         std::any_of(linuxHomeSuffixes.begin(), linuxHomeSuffixes.end(), underHome) ||
         std::any_of(systemPaths.begin(), systemPaths.end(),
                     [&](std::string_view system) { return under(std::string(system)); }) ||
         std::any_of(dataFolderNames.begin(), dataFolderNames.end(), underData);
}

}  // namespace corvane::SecretFolders
