#include <CleanupKit/Guards/BrowserProfileLocks.hpp>
#include <CleanupKit/Junk/BrowserCleanupCatalog.hpp>
#include <CleanupKit/Junk/FirefoxProfiles.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/KernelText.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::BrowserProfileLocks {

std::vector<std::string> lockLinks(BrowserBrand brand, const UserFolders& folders) {
  std::vector<std::string> links;
  if (brand == BrowserBrand::firefox) {
    for (const FirefoxProfiles::Installation& installation :
         FirefoxProfiles::installations(folders)) {
      for (const FirefoxProfiles::Profile& profile :
           FirefoxProfiles::read(installation.profilesFolder)) {
        links.push_back(Path::appendingComponent(
            FirefoxProfiles::folderOf(profile, installation.profilesFolder), "lock"));
      }
    }
    return links;
  }
  for (const std::string& root : BrowserCleanupCatalog::chromiumDataRoots(brand, folders)) {
    links.push_back(Path::appendingComponent(root, "SingletonLock"));
  }
  return links;
}

std::optional<pid_t> lockOwner(std::string_view target) {
  const std::size_t separator = target.find_last_of("-+");
  if (separator == std::string_view::npos) {
    return std::nullopt;
  }
  const std::optional<std::uint64_t> number =
      KernelText::unsignedNumber(target.substr(separator + 1));
  if (!number || *number == 0 || *number > 0x3fffffff) {
    return std::nullopt;
  }
  return static_cast<pid_t>(*number);
}

BrowserCleanupActivity activity(BrowserBrand brand, const UserFolders& folders,
                                std::string_view procRoot) {
  for (const std::string& link : lockLinks(brand, folders)) {
    const std::optional<std::string> target = FileSystem::destinationOfSymbolicLink(link);
    if (!target) {
      continue;
    }
    const std::optional<pid_t> owner = lockOwner(*target);
    if (!owner || FileSystem::exists(Path::appendingComponent(procRoot, std::to_string(*owner)))) {
      return BrowserCleanupActivity::inUse;
    }
  }
  return BrowserCleanupActivity::idle;
}

}  // namespace corvane::BrowserProfileLocks
