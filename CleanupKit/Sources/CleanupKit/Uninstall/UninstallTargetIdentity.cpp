/*
 * Gathers what is known about an application before its uninstall: names and paths, a snapshot of
 * the bundle, and, when a residual path lies in a sandbox container, signatures. The public
 * constructors all end in the plain one, which stores the names and resolved paths; the signature
 * work follows in the constructor that takes a reader. Each signature is accepted only if the
 * folder it was read from still matches a snapshot taken before the reading. Failures are not
 * reported but leave the fields concerned empty.
 */
#include <algorithm>

#include <sys/stat.h>

#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/Uninstall/UninstallTargetIdentity.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/PropertyList.hpp>

namespace corvane {
namespace {

// An extension's Info.plist larger than this is not read.
constexpr std::size_t maximumInfoBytes = 4 * 1024 * 1024;

using Signature = UninstallTargetIdentity::Signature;
using EmbeddedExtension = UninstallTargetIdentity::EmbeddedExtension;
using Snapshot = UninstallFileBoundary::Snapshot;

// An empty check means "not cancelled"; calling an empty std::function would throw.
bool cancelled(const UninstallTargetIdentity::CancellationCheck& isCancelled) {
  return isCancelled && isCancelled();
}

// Anything that cannot be snapshotted or is not a directory gives nothing.
std::optional<Snapshot> folderSnapshot(std::string_view path) {
  UninstallFileBoundary::Outcome<Snapshot> taken = UninstallFileBoundary::snapshot(path);
  if (!taken || taken->item.kind != S_IFDIR) {
    return std::nullopt;
  }
  return std::move(*taken);
}

bool stillValid(const Snapshot& snapshot) {
  return UninstallFileBoundary::validate(snapshot).hasValue();
}

// The "CFBundleIdentifier" of an extension bundle that declares an extension point.
std::optional<std::string> extensionIdentifier(const std::string& bundle) {
  const Result<std::string> bytes = FileSystem::readRegularFile(
      Path::appendingComponent(bundle, "Contents/Info.plist"), maximumInfoBytes);
  if (!bytes) {
    return std::nullopt;
  }
  const Result<PropertyValue> info = PropertyList::parse(*bytes);
  if (!info || info->dictionary() == nullptr) {
    return std::nullopt;
  }
  const PropertyValue* extension = info->member("NSExtension");
  // The extension point must be a string inside an "NSExtension" dictionary; a bundle without it
  // is not treated as an extension, whatever its name ends in.
  if (extension == nullptr || extension->dictionary() == nullptr ||
      !extension->stringMember("NSExtensionPointIdentifier")) {
    return std::nullopt;
  }
  return info->stringMember("CFBundleIdentifier");
}

// The extension at `path` when it is a real folder reached without links, declares an extension
// point and carries a signature of its own identifier and `team`.
std::optional<EmbeddedExtension> verifiedExtension(
    const std::string& path, const std::string& team,
    const UninstallTargetIdentity::SignatureReader& reader) {
  // Taken before the property list and the signature are read, so that the validation at the end
  // covers both readings.
  const std::optional<Snapshot> snapshot = folderSnapshot(path);
  const std::string standardized = PathGate::standardizeOnly(path);
  // The resolved path must equal the merely standardised one; they differ when some folder on the
  // way is a link.
  if (!snapshot || PathGate::normalize(path) != standardized) {
    return std::nullopt;
  }
  const std::optional<std::string> identifier = extensionIdentifier(path);
  if (!identifier) {
    return std::nullopt;
  }
  std::optional<Signature> signature = reader(path);
  // The validation stands last in the condition because it has to run after the reader.
  if (!signature || signature->identifier != *identifier || signature->teamIdentifier != team ||
      !stillValid(*snapshot)) {
    return std::nullopt;
  }
  return EmbeddedExtension{standardized, std::move(*signature)};
}

std::vector<EmbeddedExtension> scanExtensions(
    const std::string& bundle, const std::string& team,
    const UninstallTargetIdentity::SignatureReader& reader,
    const UninstallTargetIdentity::CancellationCheck& isCancelled) {
  const std::string plugIns = Path::appendingComponent(bundle, "Contents/PlugIns");
  Result<std::vector<std::string>> names = FileSystem::contentsOfDirectory(plugIns);
  std::vector<EmbeddedExtension> extensions;
  if (!names) {
    return extensions;
  }
  std::erase_if(*names, [](const std::string& name) { return name.starts_with('.'); });
  // The limit applies after hidden names are dropped but before the ".appex" test, so other
  // entries use it up too: of 130 visible entries the last two are not examined, even if they are
  // extensions.
  names->resize(std::min(names->size(), UninstallTargetIdentity::extensionEntryLimit));
  for (const std::string& name : *names) {
    // After a cancellation the remaining names are passed over without reading anything. The list
    // may then be incomplete; the constructor asks the check again before it keeps the list.
    if (!name.ends_with(".appex") || cancelled(isCancelled)) {
      continue;
    }
    if (std::optional<EmbeddedExtension> extension =
            verifiedExtension(Path::appendingComponent(plugIns, name), team, reader)) {
      extensions.push_back(std::move(*extension));
    }
  }
  return extensions;
}

}  // namespace

UninstallTargetIdentity::UninstallTargetIdentity(const InstalledApp& app,
                                                 const std::vector<std::string>& residualPaths,
                                                 const SignatureReader& signatureReader,
                                                 const CancellationCheck& isCancelled)
    : UninstallTargetIdentity(app.bundleIdentifier, app.name, app.path, residualPaths) {
  // These paths keep the spelling they were given in, while verifiedResidualPaths holds resolved
  // forms; compare the two only after normalising.
  for (const std::string& path : residualPaths) {
    if (path.find(UninstallTargetIdentity::groupContainersFragment) != std::string::npos) {
      appGroups.push_back(path);
    }
  }
  // The snapshot is kept even when no container is involved or the bundle is not a directory; only
  // the signature steps below demand a directory.
  if (UninstallFileBoundary::Outcome<Snapshot> taken = UninstallFileBoundary::snapshot(app.path)) {
    mainBundleSnapshot = std::move(*taken);
  }
  const bool hasContainer =
      std::any_of(residualPaths.begin(), residualPaths.end(), [](const std::string& path) {
        return path.find(UninstallTargetIdentity::containersFragment) != std::string::npos;
      });
  if (!hasContainer || !mainBundleSnapshot || mainBundleSnapshot->item.kind != S_IFDIR) {
    return;
  }
  const std::optional<Signature> signature = signatureReader(app.path);
  // The identifier must match exactly here, including case, although the retention decision later
  // compares identifiers without regard to case.
  if (!signature || signature->identifier != bundleID || signature->teamIdentifier.empty() ||
      !stillValid(*mainBundleSnapshot)) {
    return;
  }
  // Set before the scan, so both fields stay filled even if the extensions are discarded below.
  signingIdentifier = signature->identifier;
  teamIdentifier = signature->teamIdentifier;
  std::vector<EmbeddedExtension> extensions =
      scanExtensions(app.path, signature->teamIdentifier, signatureReader, isCancelled);
  // The bundle's signature is read a second time after the scan. The extensions count only if
  // identifier and team are the same before and after and the folder is unchanged; otherwise they
  // might have been checked against a team the bundle no longer has.
  const std::optional<Signature> again = signatureReader(app.path);
  if (!cancelled(isCancelled) && stillValid(*mainBundleSnapshot) && again &&
      again->identifier == signature->identifier &&
      again->teamIdentifier == signature->teamIdentifier) {
    embeddedExtensions = std::move(extensions);
  }
}

// Since validSignature gives nothing, this constructor ends before the scan: signing identifier,
// team and extensions stay empty and isCancelled is never asked.
UninstallTargetIdentity::UninstallTargetIdentity(const InstalledApp& app,
                                                 const std::vector<std::string>& residualPaths,
                                                 const CancellationCheck& isCancelled)
    : UninstallTargetIdentity(app, residualPaths, SignatureReader(&validSignature), isCancelled) {}

UninstallTargetIdentity::UninstallTargetIdentity(
    std::string bundleID, std::string displayName, std::string originalAppPath,
    const std::vector<std::string>& verifiedResidualPaths)
    : bundleID(std::move(bundleID)),
      displayName(std::move(displayName)),
      originalAppPath(std::move(originalAppPath)) {
  // The parameter has the same name as the member, hence the explicit "this". Two spellings that
  // resolve to the same path leave one entry in the set.
  for (const std::string& path : verifiedResidualPaths) {
    this->verifiedResidualPaths.insert(PathGate::normalize(path));
  }
}

std::optional<Signature> UninstallTargetIdentity::validSignature(std::string_view /*bundlePath*/) {
  return std::nullopt;
}

}  // namespace corvane
