// Data folders of a browser's release channels and of a file-sync client, which live under names
// that the name rules cannot attribute.
#include <array>

#include <CleanupKit/Apps/AppOwnership.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::AppOwnership {
namespace {

struct Channel {
  std::string_view identifier;  // matches when equal to or a prefix of the bundle identifier
  std::string_view pathWords;   // matches when the app path contains them in any case
  std::string_view folderName;  // under Google in Application Support and Caches
};

constexpr std::array<Channel, 3> previewChannels = {{
    {"com.google.Chrome.beta", "Chrome Beta", "Chrome Beta"},
    {"com.google.Chrome.canary", "Chrome Canary", "Chrome Canary"},
    {"com.google.Chrome.dev", "Chrome Dev", "Chrome Dev"},
}};
constexpr Channel stableChannel = {"com.google.Chrome", {}, "Chrome"};

constexpr std::string_view syncClientIdentifier = "com.google.drivefs";

bool containsIgnoringCase(std::string_view text, std::string_view words) {
  return Text::lowercased(text).find(Text::lowercased(words)) != std::string::npos;
}

std::optional<std::string_view> channelFolder(std::string_view bundleID, std::string_view appPath) {
  for (const Channel& channel : previewChannels) {
    if (bundleID.starts_with(channel.identifier) ||
        containsIgnoringCase(appPath, channel.pathWords)) {
      return channel.folderName;
    }
  }
  if (bundleID == stableChannel.identifier) {
    return stableChannel.folderName;
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> channelRelatedPaths(std::string_view bundleID, std::string_view appPath,
                                             std::string_view home) {
  // A browser's web-app shims carry the browser's identifier but own none of its data.
  if (appPath.find("Chrome Apps") != std::string_view::npos ||
      bundleID.find("com.google.Chrome.app.") != std::string_view::npos) {
    return {};
  }
  std::vector<std::string> paths;
  const std::string base(home);
  if (const std::optional<std::string_view> folder = channelFolder(bundleID, appPath)) {
    paths.push_back(base + "/Library/Application Support/Google/" + std::string(*folder));
    paths.push_back(base + "/Library/Caches/Google/" + std::string(*folder));
  }
  if (bundleID == syncClientIdentifier ||
      bundleID.starts_with(std::string(syncClientIdentifier) + ".")) {
    paths.push_back(base + "/Library/Application Support/Google/DriveFS");
  }
  return paths;
}

}  // namespace corvane::AppOwnership
