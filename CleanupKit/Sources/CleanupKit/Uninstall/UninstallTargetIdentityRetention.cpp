// Whether a sandbox container may go with the application, and the identity's hashing.
#include <algorithm>

#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/Uninstall/UninstallTargetIdentity.hpp>
#include <PlatformKit/Hashing.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane {
namespace {

bool equalIgnoringCase(std::string_view left, std::string_view right) {
  return Text::lowercased(left) == Text::lowercased(right);
}

// True for an empty list, so a container without any recorded team passes each team comparison
// below.
bool everyEntryIs(const std::vector<std::string>& entries, std::string_view expected) {
  return std::all_of(entries.begin(), entries.end(),
                     [&](const std::string& entry) { return entry == expected; });
}

// A direct child of a Containers folder: something after the last "/Library/Containers/" and no
// further "/".
bool isDirectContainerChild(std::string_view path) {
  // For "/home/u/Library/Containers/com.a.b" the rest is "com.a.b" and the path passes; with
  // "/Data" appended the rest contains a slash and it fails. The last occurrence counts, so a
  // Containers folder nested inside a container is judged by its own children.
  const std::size_t found = path.rfind(UninstallTargetIdentity::containersFragment);
  if (found == std::string_view::npos) {
    return false;
  }
  const std::string_view rest =
      path.substr(found + UninstallTargetIdentity::containersFragment.size());
  return !rest.empty() && rest.find('/') == std::string_view::npos;
}

// Why a container of another identifier does not provably belong to `extension`, if it does not.
std::optional<std::string_view> extensionMismatch(
    const ContainerOwnership& ownership,
    const UninstallTargetIdentity::EmbeddedExtension& extension) {
  // Needs its own test, since the loop below would accept an empty list without checking anything.
  if (ownership.applicationBundlePaths.empty()) {
    return UninstallTargetIdentity::containerChanged;
  }
  for (const std::string& path : ownership.applicationBundlePaths) {
    // The first comparison refuses a bundle at another place, the second one whose path leads
    // through a link. Every listed path must pass, so one additional bundle elsewhere is enough
    // for a mismatch.
    if (PathGate::standardizeOnly(path) != extension.path ||
        PathGate::normalize(path) != extension.path) {
      return UninstallTargetIdentity::containerChanged;
    }
  }
  // The caller must have made sure that bundleID is set, as it is dereferenced here. A missing
  // signing identifier is accepted; one that is present has to agree, ignoring case.
  if ((ownership.signingIdentifier &&
       !equalIgnoringCase(*ownership.signingIdentifier, *ownership.bundleID)) ||
      !everyEntryIs(ownership.teamIdentifiers, extension.signature.teamIdentifier)) {
    return UninstallTargetIdentity::containerChanged;
  }
  return std::nullopt;
}

std::optional<std::string> reason(std::string_view code) {
  return std::string(code);
}

}  // namespace

std::optional<std::string> UninstallTargetIdentity::containerRetentionReason(
    const ContainerOwnership& ownership, bool preview) const {
  using Confidence = ContainerOwnershipConfidence;
  // Judged by the resolved path, so a link that leads into a group container is reported as
  // shared, not as unverified.
  const std::string resolved = PathGate::normalize(ownership.path);
  if (resolved.find(UninstallTargetIdentity::groupContainersFragment) != std::string::npos) {
    return reason(containerShared);
  }
  // Everything after this test relies on it: bundleID is set, the path contains no link, and the
  // confidence is one of the two verdicts handled below.
  if (!verifiedResidualPaths.contains(resolved) ||
      PathGate::standardizeOnly(ownership.path) != resolved || !isDirectContainerChild(resolved) ||
      (ownership.confidence != Confidence::verifiedOrphan &&
       ownership.confidence != Confidence::installedOwner) ||
      !ownership.bundleID) {
    return reason(containerUnverified);
  }
  // Another identifier is acceptable only through one of the embedded extensions. An identity
  // without extensions therefore keeps every container that is not under its own identifier.
  if (!equalIgnoringCase(*ownership.bundleID, bundleID)) {
    const auto extension = std::find_if(embeddedExtensions.begin(), embeddedExtensions.end(),
                                        [&](const EmbeddedExtension& candidate) {
                                          return equalIgnoringCase(candidate.signature.identifier,
                                                                   *ownership.bundleID);
                                        });
    if (extension == embeddedExtensions.end()) {
      return reason(extensionUnverified);
    }
    if (const std::optional<std::string_view> mismatch = extensionMismatch(ownership, *extension)) {
      return reason(*mismatch);
    }
  } else if (teamIdentifier && !everyEntryIs(ownership.teamIdentifiers, *teamIdentifier)) {
    // Reached only if the identity has a verified team and the container records a different one.
    // Without a verified team the container's teams are not compared.
    return reason(containerChanged);
  }
  // An orphan has passed the identifier and team rules by now and may go, whatever preview says.
  // What follows concerns containers with an installed owner.
  if (ownership.confidence == Confidence::verifiedOrphan) {
    return std::nullopt;
  }
  if (!ownership.hasVerifiableApplicationPaths) {
    return reason(containerUnverified);
  }
  const std::string appPath = PathGate::normalize(originalAppPath);
  // The test for an empty list matters because all_of is true for one: an installed owner without
  // known paths must not count as this application. Both sides are normalised, so different
  // spellings of the same path agree.
  const bool onlyThisApplication =
      !ownership.liveOwnerPaths.empty() &&
      std::all_of(ownership.liveOwnerPaths.begin(), ownership.liveOwnerPaths.end(),
                  [&](const std::string& owner) { return PathGate::normalize(owner) == appPath; });
  // With preview false, an installed owner always keeps the container, even if that owner is this
  // application.
  if (preview && onlyThisApplication) {
    return std::nullopt;
  }
  return reason(containerInUse);
}

}  // namespace corvane

std::size_t std::hash<corvane::UninstallTargetIdentity::Signature>::operator()(
    const corvane::UninstallTargetIdentity::Signature& signature) const noexcept {
  std::size_t seed = 0;
  corvane::hashCombine(seed, signature.identifier);
  corvane::hashCombine(seed, signature.teamIdentifier);
  return seed;
}

std::size_t std::hash<corvane::UninstallTargetIdentity::EmbeddedExtension>::operator()(
    const corvane::UninstallTargetIdentity::EmbeddedExtension& extension) const noexcept {
  std::size_t seed = 0;
  corvane::hashCombine(seed, extension.path);
  corvane::hashCombine(seed, extension.signature);
  return seed;
}

// Covers the members that the defaulted equality compares, so a new member belongs in both. The
// groups and extensions are hashed in their stored order, which equality respects as well; the set
// iterates in sorted order, so the order of insertion has no effect. List lengths are not mixed
// in: a path moved from the end of the groups to the front of the set gives the same hash, and
// equality tells the two apart.
std::size_t std::hash<corvane::UninstallTargetIdentity>::operator()(
    const corvane::UninstallTargetIdentity& identity) const noexcept {
  std::size_t seed = 0;
  corvane::hashCombine(seed, identity.bundleID);
  corvane::hashCombine(seed, identity.displayName);
  corvane::hashCombine(seed, identity.signingIdentifier);
  corvane::hashCombine(seed, identity.teamIdentifier);
  corvane::hashCombine(seed, identity.originalAppPath);
  for (const std::string& group : identity.appGroups) {
    corvane::hashCombine(seed, group);
  }
  for (const std::string& path : identity.verifiedResidualPaths) {
    corvane::hashCombine(seed, path);
  }
  for (const auto& extension : identity.embeddedExtensions) {
    corvane::hashCombine(seed, extension);
  }
  corvane::hashCombine(seed, identity.mainBundleSnapshot);
  return seed;
}
