// Attributing one Library entry or container folder to installed applications.
#include <array>
#include <map>

#include <CleanupKit/Apps/AppOwnership.hpp>
#include <CleanupKit/Apps/MatchingString.hpp>
#include <CleanupKit/Detail/OwnershipText.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::AppOwnership {
namespace {

constexpr std::size_t containerNameCharacters = 36;

// A container folder is named by a UUID: 36 characters with hyphens.
bool hasContainerName(std::string_view name) {
  // Only the shape is tested, not the digits; a name that merely looks like a UUID still needs
  // matching metadata to count as a container.
  return name.find('-') != std::string_view::npos &&
         Text::characterCount(name) == containerNameCharacters;
}

bool isUUIDContainerOwned(std::string_view path, std::string_view bundleID) {
  // Testing the name first spares ordinary folders a metadata read.
  if (!hasContainerName(Path::lastComponent(path))) {
    return false;
  }
  const std::optional<std::string> owner = containerMetadataIdentifier(path);
  return owner && Text::lowercased(*owner) == Text::lowercased(bundleID);
}

// A name key attributes the entry when it is long enough, not generic, equal to the application's
// name or bundle stem, and unique when uniqueness is asked for.
bool nameKeyAttributes(const std::string& key, const std::string& appName,
                       const std::string& appStem, const NameSet& uniqueNormalizedNames) {
  // `key` must be normalised in the same way as both application names, since they are compared
  // exactly. The length test also refuses an empty key, which would otherwise equal an empty name.
  return Text::characterCount(key) >= Detail::minimumKeyCharacters &&
         !genericTokens().contains(key) && (key == appName || key == appStem) &&
         (uniqueNormalizedNames.empty() || uniqueNormalizedNames.contains(key));
}

}  // namespace

NameSet uniqueNormalizedNameSet(const std::vector<InstalledApp>& apps) {
  std::map<std::string, int, std::less<>> counts;
  for (const InstalledApp& app : apps) {
    // A set, so that an application whose name and stem normalise to the same key counts once. In
    // a list it would count twice and its own key would no longer look unique.
    NameSet keys = {cvNormalizedForMatching(app.name),
                    cvNormalizedForMatching(bundleStem(app.path))};
    for (const std::string& key : keys) {
      if (Text::characterCount(key) >= Detail::minimumKeyCharacters &&
          !genericTokens().contains(key)) {
        ++counts[key];
      }
    }
  }
  NameSet unique;
  for (const auto& [key, count] : counts) {
    // Two applications sharing a key bring its count to 2, and then neither can be found by it.
    if (count == 1) {
      unique.insert(key);
    }
  }
  return unique;
}

bool folderBelongs(const InstalledApp& app, std::string_view folderName, std::string_view path,
                   const NameSet& uniqueNormalizedNames) {
  const std::string& bundleID = app.bundleIdentifier;
  // Identifier evidence must come before the refusals below: the application's own "com.foo.bar"
  // folder also looks like a reverse-domain name and would be turned away there.
  if (isUUIDContainerOwned(path, bundleID) || bundleIDMatches(folderName, bundleID) ||
      bundleIDAppearsInPath(path, bundleID)) {
    return true;
  }
  // Stops a foreign identifier or a shared vendor folder from being claimed through a similar
  // name. The suffix loop is skipped too.
  if (looksLikeReverseDNS(folderName) || isVendorMegaFolder(folderName)) {
    return false;
  }
  const std::string appName = cvNormalizedForMatching(app.name);
  const std::string appStem = cvNormalizedForMatching(bundleStem(app.path));
  if (nameKeyAttributes(cvNormalizedForMatching(folderName), appName, appStem,
                        uniqueNormalizedNames)) {
    return true;
  }
  // Each suffix is cut from the full `folderName`, not from an earlier stem, so the rounds are
  // independent.
  for (const std::string_view suffix : Detail::propertyListSuffixes) {
    if (!Detail::endsWithIgnoringCase(folderName, suffix)) {
      continue;
    }
    const std::string_view stem = folderName.substr(0, folderName.size() - suffix.size());
    // bundleIDMatches drops only ".plist" and ".savedstate" by itself; this second try covers an
    // identifier followed by another suffix of the list.
    if (bundleIDMatches(stem, bundleID)) {
      return true;
    }
    if (looksLikeReverseDNS(stem)) {
      // Only this stem is ruled out; a further suffix may leave a different one, so the loop goes
      // on.
      continue;
    }
    if (nameKeyAttributes(cvNormalizedForMatching(stem), appName, appStem, uniqueNormalizedNames)) {
      return true;
    }
  }
  return false;
}

bool isOwnedByInstalled(std::string_view name, std::string_view path,
                        const std::vector<InstalledApp>& apps,
                        const std::optional<NameSet>& uniqueNormalizedNames) {
  // Declared outside the branch because `unique` may refer to it until the function returns. A set
  // passed in is used without a copy.
  NameSet built;
  if (!uniqueNormalizedNames) {
    built = uniqueNormalizedNameSet(apps);
  }
  const NameSet& unique = uniqueNormalizedNames ? *uniqueNormalizedNames : built;
  // One metadata read is compared with all the applications before the costlier tests for each of
  // them. An owner that is not installed does not settle the matter: the loop below may still
  // attribute the entry by its name or path.
  if (hasContainerName(name)) {
    if (const std::optional<std::string> owner = containerMetadataIdentifier(path)) {
      const std::string lowered = Text::lowercased(*owner);
      for (const InstalledApp& app : apps) {
        if (Text::lowercased(app.bundleIdentifier) == lowered) {
          return true;
        }
      }
    }
  }
  for (const InstalledApp& app : apps) {
    if (folderBelongs(app, name, path, unique)) {
      return true;
    }
  }
  return false;
}

}  // namespace corvane::AppOwnership
