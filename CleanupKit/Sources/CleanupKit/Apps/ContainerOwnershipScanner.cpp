/*
 * Decides who owns a sandbox or group container by collecting identifiers from its metadata, its
 * attribute and its folder name, then testing whether that owner is still on disk. `scan` walks
 * the two Library folders and hands each directory to `inspect`, with one locator for the whole
 * run. `inspect` is a ladder of early returns: path form, protected identifiers, one agreed
 * identifier, group container, an identifier stated by more than the folder name, and last the
 * original locations. The order matters, because later steps use the single identifier that
 * earlier ones settled. `verifiedOrphan` is given in one place only, near the end of
 * `judgeOriginalLocations`.
 */
#include <algorithm>
#include <cerrno>
#include <set>

#include <sys/stat.h>

#include <CleanupKit/Apps/AppOwnership.hpp>
#include <CleanupKit/Apps/ApplicationRoots.hpp>
#include <CleanupKit/Apps/ContainerOwnershipScanner.hpp>
#include <CleanupKit/Apps/Detail/ContainerMetadata.hpp>
#include <CleanupKit/Apps/MatchingString.hpp>
#include <CleanupKit/Detail/OwnershipText.hpp>
#include <CleanupKit/Model/ProductIdentity.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::ContainerOwnershipScanner {
namespace {

using Confidence = ContainerOwnershipConfidence;

std::optional<std::string> firstOf(const std::vector<std::string>& values) {
  return values.empty() ? std::nullopt : std::optional<std::string>(values.front());
}

// The bundle folder a recorded location lies in: the path up to its first component ending in
// ".app" (any case). Nothing for a relative path, a ".." anywhere, or no bundle component.
std::optional<std::string> rootApplicationPath(std::string_view path) {
  if (!path.starts_with('/')) {
    return std::nullopt;
  }
  const std::vector<std::string_view> parts = Detail::splitDroppingEmpty(path, '/');
  if (std::find(parts.begin(), parts.end(), "..") != parts.end()) {
    return std::nullopt;
  }
  // The path is rebuilt from its parts, so doubled slashes vanish, and the outermost bundle wins:
  // "/Applications/Foo.app/Contents/Bar.app" gives "/Applications/Foo.app".
  std::string root;
  for (const std::string_view part : parts) {
    root += '/';
    root += part;
    if (Text::lowercased(part).ends_with(".app")) {
      return root;
    }
  }
  return std::nullopt;
}

// Trash folders of this user and of every volume: an application found there is on its way out
// and proves nothing.
bool isInTrash(const std::string& path, const PlatformContext& context) {
  if (PathGate::isUnderUserTrash(path, std::nullopt, context)) {
    return true;
  }
  // The closing slash makes each marker match only things inside such a folder, not the folder
  // itself.
  for (const std::string_view marker : {"/.Trash/", "/.Trashes/", "/.local/share/Trash/"}) {
    if (path.find(marker) != std::string::npos) {
      return true;
    }
  }
  const std::vector<std::string_view> parts = Detail::splitDroppingEmpty(path, '/');
  // Per-user Trash folders on other volumes end in a user number, as in ".Trash-1000", so the
  // component is matched by its prefix.
  return std::any_of(parts.begin(), parts.end(),
                     [](std::string_view part) { return part.starts_with(".Trash-"); });
}

// Installed applications whose identifier the container's identifier carries (the container may
// belong to one of their helpers), then the located application of that identifier unless it
// is gone or in a Trash.
std::vector<std::string> liveAppPaths(const std::string& bundleID,
                                      const std::vector<InstalledApp>& installed,
                                      AppLocator& locator, const PlatformContext& context) {
  std::vector<std::string> paths;
  // An entry of `installed` counts as live on the list's word; only the locator's answer below is
  // checked on disk.
  for (const InstalledApp& app : installed) {
    if (AppOwnership::bundleIDMatches(bundleID, app.bundleIdentifier)) {
      paths.push_back(app.path);
    }
  }
  const std::optional<std::string> located = locator.applicationPath(bundleID);
  if (!located || !FileSystem::exists(*located)) {
    return paths;
  }
  // The located path may lie inside a bundle, so it is cut back to the bundle folder. A path
  // without a bundle component stays as it is, so a plain program can still count as a live owner.
  std::string root = rootApplicationPath(*located).value_or(*located);
  if (!isInTrash(root, context)) {
    paths.push_back(std::move(root));
  }
  return paths;
}

bool isUnderStandardPlace(const std::string& root, const std::vector<std::string>& places) {
  return std::any_of(places.begin(), places.end(),
                     [&](const std::string& place) { return Path::isStrictlyUnder(root, place); });
}

// The evidence gathered from one container folder, and the verdicts it supports.
struct Evidence {
  std::string path;
  std::vector<std::string> owners;       // MCMMetadataIdentifier values
  std::optional<std::string> attribute;  // the container manager's attribute
  std::vector<std::string> signers;
  std::vector<std::string> teams;
  std::vector<std::string> bundles;  // application_bundle values
  std::vector<std::string> lines;

  // The identifier as the metadata spells it: the owner, else the attribute, else the signer.
  [[nodiscard]] std::optional<std::string> statedIdentifier() const {
    if (!owners.empty()) {
      return owners.front();
    }
    return attribute ? attribute : firstOf(signers);
  }

  // The result is filled by position, so the order of values here must follow
  // `ContainerOwnership`. Signer, team and bundle are represented by their first value, while the
  // full bundle and team lists travel along. `lines` is copied, which leaves the gathered evidence
  // unchanged.
  [[nodiscard]] ContainerOwnership verdict(Confidence confidence,
                                           std::optional<std::string> bundleID,
                                           std::string_view text,
                                           std::vector<std::string> liveOwners = {},
                                           bool verifiable = false) const {
    std::vector<std::string> evidence = lines;
    evidence.emplace_back(text);
    return {
        path,       std::move(bundleID), firstOf(signers), firstOf(teams), firstOf(bundles),
        confidence, std::move(evidence), bundles,          teams,          std::move(liveOwners),
        verifiable};
  }
};

Evidence readEvidence(const std::string& normalized, const std::string& name) {
  const PropertyValue metadata(Detail::metadataDictionary(normalized));
  Evidence evidence;
  evidence.path = normalized;
  // These are lists because a key may occur at several depths with different values. They arrive
  // sorted, so the front one is the first in text order, not the first in the file.
  evidence.owners = Detail::stringValues(AppOwnership::containerMetadataIdentifierKey, metadata);
  evidence.attribute = Detail::xattrString(normalized, Detail::containerIdentifierAttribute);
  evidence.signers = Detail::stringValues("signingIdentifier", metadata);
  evidence.teams = Detail::stringValues("teamIdentifier", metadata);
  evidence.bundles = Detail::stringValues("application_bundle", metadata);
  // Only the first value of each list becomes a line for display. Decisions use the full lists, so
  // a conflict can exist that the lines do not show.
  auto line = [&](std::string_view label, const std::optional<std::string>& value) {
    if (value) {
      evidence.lines.push_back(std::string(label) + *value);
    }
  };
  line("MCMMetadataIdentifier=", firstOf(evidence.owners));
  line("container xattr=", evidence.attribute);
  line("signingIdentifier=", firstOf(evidence.signers));
  line("teamIdentifier=", firstOf(evidence.teams));
  line("original application_bundle=", firstOf(evidence.bundles));
  // This is the same test as in `identifiersOf`, so the folder name is shown as evidence exactly
  // when it also takes part in the comparison.
  if (AppOwnership::looksLikeReverseDNS(name)) {
    line("directory bundle ID=", name);
  }
  return evidence;
}

// Every lower-cased identifier the evidence names, the folder's own name when it reads as one.
std::set<std::string> identifiersOf(const Evidence& evidence, const std::string& name) {
  // Lower-casing lets the set fold different spellings together: owner "com.Foo.Bar" and folder
  // "com.foo.bar" leave one member. The caller reads a size of one as agreement. A folder name
  // that does not read as reverse DNS adds nothing and so cannot cause a conflict.
  std::set<std::string> identifiers;
  for (const std::vector<std::string>* list : {&evidence.owners, &evidence.signers}) {
    for (const std::string& value : *list) {
      identifiers.insert(Text::lowercased(value));
    }
  }
  if (evidence.attribute) {
    identifiers.insert(Text::lowercased(*evidence.attribute));
  }
  if (AppOwnership::looksLikeReverseDNS(name)) {
    identifiers.insert(Text::lowercased(name));
  }
  return identifiers;
}

// Steps after the owner's identifier is settled: where the application was, and whether it or
// an installed application that looks like it still exists.
ContainerOwnership judgeOriginalLocations(const Evidence& evidence, const std::string& id,
                                          const std::vector<InstalledApp>& installed,
                                          AppLocator& locator, const PlatformContext& context) {
  std::vector<std::string> roots;
  // One recorded location without a bundle root spoils the proof for all of them, even when the
  // others resolve well.
  bool everyLocationHasRoot = true;
  for (const std::string& bundle : evidence.bundles) {
    if (std::optional<std::string> root = rootApplicationPath(bundle)) {
      roots.push_back(std::move(*root));
    } else {
      everyLocationHasRoot = false;
    }
  }
  const std::vector<std::string> places = ApplicationRoots::standardPlaces(context);
  // `all_of` is true for an empty list, so the test for recorded bundles must stay; without it, a
  // container with no known location would count as verifiable.
  const bool verifiable = !evidence.bundles.empty() && everyLocationHasRoot &&
                          std::all_of(roots.begin(), roots.end(), [&](const std::string& root) {
                            // The two forms differ when resolving changes the path, as with a link
                            // on the way. A missing file there would then say nothing certain
                            // about the recorded place.
                            return isUnderStandardPlace(root, places) &&
                                   PathGate::normalize(root) == Path::standardize(root);
                          });

  // Any entry in this list blocks the orphan verdict. Only its being empty matters for the
  // decision, so the same application may be added by more than one of the steps below.
  std::vector<std::string> owners = liveAppPaths(id, installed, locator, context);
  bool everyRootMissing = true;
  for (const std::string& root : roots) {
    struct stat status {};
    // `lstat` does not follow a link at the end of the path, so even a dangling link counts as
    // something still there.
    if (::lstat(root.c_str(), &status) == 0) {
      owners.push_back(root);
      // Only ENOENT proves absence. Another error, such as EACCES, adds no owner but still clears
      // the flag, so the result cannot be `verifiedOrphan`.
      everyRootMissing = false;
    } else if (errno != ENOENT) {
      everyRootMissing = false;
    }
  }
  // Catches an application that was moved or changed its identifier: with "/Applications/Foo.app"
  // recorded, an installed "Foo" elsewhere counts as owner whatever its identifier is.
  for (const InstalledApp& app : installed) {
    const std::string name = cvNormalizedForMatching(app.name);
    const std::string stem = cvNormalizedForMatching(AppOwnership::bundleStem(app.path));
    const bool matches = std::any_of(roots.begin(), roots.end(), [&](const std::string& root) {
      const std::string key = cvNormalizedForMatching(AppOwnership::bundleStem(root));
      // Names that normalize to nothing would otherwise all equal each other and produce false
      // owners.
      return !key.empty() && (key == name || key == stem);
    });
    if (matches) {
      owners.push_back(app.path);
    }
  }

  // A live owner is tested first and outweighs missing original locations; `verifiable` is passed
  // along only as information.
  if (!owners.empty()) {
    return evidence.verdict(Confidence::installedOwner, id, Verdict::ownerPresent,
                            std::move(owners), verifiable);
  }
  // Needs all three: no live owner, locations that can be checked, and each of them gone. With two
  // recorded roots, one missing and one unreadable, `everyRootMissing` is false and the verdict
  // below is given instead, with its `verifiable` flag left at false.
  if (verifiable && everyRootMissing) {
    return evidence.verdict(Confidence::verifiedOrphan, id, Verdict::ownerGone, {}, true);
  }
  return evidence.verdict(Confidence::ambiguous, id, Verdict::locationUnverifiable);
}

}  // namespace

std::vector<ContainerOwnership> scan(std::string_view home,
                                     const std::vector<InstalledApp>& installed,
                                     const CancellationCheck& isCancelled,
                                     const PlatformContext& context) {
  struct Root {
    std::string path;
    bool isGroup;
  };
  const Root roots[] = {{Path::appendingComponent(home, "Library/Containers"), false},
                        {Path::appendingComponent(home, "Library/Group Containers"), true}};
  // The locator is created once, outside both loops, and passed by reference to each inspection.
  AppLocator locator(context);
  std::vector<ContainerOwnership> verdicts;
  for (const Root& root : roots) {
    Result<std::vector<std::string>> names = FileSystem::contentsOfDirectory(root.path);
    // A folder that cannot be listed must not end the run, since the other one may still be
    // readable.
    if (!names) {
      continue;
    }
    // Sorting makes the order of verdicts repeatable, because directory listings come in no
    // promised order.
    std::sort(names->begin(), names->end());
    for (const std::string& name : *names) {
      // An empty function is accepted and means that the scan cannot be cancelled; calling it
      // unchecked would throw.
      if (isCancelled && isCancelled()) {
        return verdicts;
      }
      const std::string path = Path::appendingComponent(root.path, name);
      // A link to a directory passes this test on purpose of the contract: `inspect` then reports
      // it as linked instead of it silently missing from the results.
      if (FileSystem::isDirectory(path)) {
        verdicts.push_back(inspect(path, root.isGroup, installed, locator, context));
      }
    }
  }
  return verdicts;
}

// Builds a locator for this one call. Code that inspects many folders should use the overload
// below and keep one locator.
ContainerOwnership inspect(std::string_view path, bool isGroupContainer,
                           const std::vector<InstalledApp>& installed,
                           const PlatformContext& context) {
  AppLocator locator(context);
  return inspect(path, isGroupContainer, installed, locator, context);
}

ContainerOwnership inspect(std::string_view path, bool isGroupContainer,
                           const std::vector<InstalledApp>& installed, AppLocator& locator,
                           const PlatformContext& context) {
  const std::string normalized = PathGate::normalize(path);
  const std::string standardized = Path::standardize(path);
  // Must come before any metadata is read: through a link, the evidence would describe a different
  // folder from the one named. The verdict returns the path as the caller spelled it, while later
  // verdicts carry the normalized one.
  if (normalized != standardized || FileSystem::isSymbolicLink(standardized)) {
    return {std::string(path),
            std::nullopt,
            std::nullopt,
            std::nullopt,
            std::nullopt,
            Confidence::ambiguous,
            {std::string(Verdict::linked)},
            {},
            {},
            {},
            false};
  }

  const std::string name = Path::lastComponent(normalized);
  const Evidence evidence = readEvidence(normalized, name);
  const std::set<std::string> identifiers = identifiersOf(evidence, name);

  // One protected identifier is enough, and this runs before the conflict test: owner
  // "org.foo.app" with signer "com.apple.x" is protected, not conflicting. The folder name is
  // tested separately because a name that does not read as reverse DNS is missing from
  // `identifiers`.
  const bool isProtected =
      name.starts_with("com.apple.") ||
      std::any_of(identifiers.begin(), identifiers.end(), [](const std::string& identifier) {
        return identifier.starts_with("com.apple.") || ProductIdentity::isOwnIdentifier(identifier);
      });
  if (isProtected) {
    return evidence.verdict(Confidence::protected_, evidence.statedIdentifier(),
                            Verdict::systemOrOwn);
  }

  // The size is tested first, so `begin()` is not dereferenced on an empty set. Owner "com.a.app"
  // in a folder named "com.b.app" gives two identifiers and stops here. Having no team is
  // accepted; having two is not.
  if (identifiers.size() != 1 || evidence.teams.size() > 1 ||
      !AppOwnership::looksLikeReverseDNS(*identifiers.begin())) {
    // With no evidence at all the verdict says only that; otherwise the evidence disagrees.
    return evidence.verdict(Confidence::ambiguous, evidence.statedIdentifier(),
                            evidence.lines.empty() ? Verdict::unverifiable : Verdict::conflicting);
  }
  // Verdicts from here on carry this lower-cased identifier, whereas the two above keep the
  // spelling of the metadata.
  const std::string& id = *identifiers.begin();

  // Group containers end here even when all evidence agrees, so none of them can become an orphan.
  if (isGroupContainer) {
    return evidence.verdict(Confidence::ambiguous, id, Verdict::sharedGroup);
  }
  // The single identifier may come from the folder name alone, which anyone can choose. Nothing is
  // stated in that case, and the search for the owner is not started.
  const std::optional<std::string> stated = evidence.statedIdentifier();
  if (!stated || Text::lowercased(*stated) != id) {
    return evidence.verdict(Confidence::ambiguous, id, Verdict::nameOnly);
  }
  return judgeOriginalLocations(evidence, id, installed, locator, context);
}

}  // namespace corvane::ContainerOwnershipScanner
