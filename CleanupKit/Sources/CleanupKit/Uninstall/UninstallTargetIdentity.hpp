// The verified identity of the application an uninstall is about, so that a sandbox container
// goes with it only when it provably belongs to this application (or one of its verified
// extensions) and to nothing still installed. Records the bundle's identifier, name and path, the
// verified signature of the bundle and of its app extensions, the residual paths the user was
// shown and a boundary snapshot of the bundle. A value: built once, never changed.
//
// Linux has no code signatures: the default signature reader answers none, so an identity built
// here carries no team and no extensions, and only containers of the application's own
// identifier can pass the retention decision.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/Apps/ContainerOwnership.hpp>
#include <CleanupKit/Apps/InstalledApp.hpp>
#include <CleanupKit/Execution/UninstallFileBoundary.hpp>

namespace corvane {

class UninstallTargetIdentity {
 public:
  // What a path holds when it lies in a shared or in a sandbox container.
  static constexpr std::string_view groupContainersFragment = "/Library/Group Containers/";
  static constexpr std::string_view containersFragment = "/Library/Containers/";

  // A verified code signature: both fields non-empty.
  struct Signature {
    std::string identifier;
    std::string teamIdentifier;
    friend bool operator==(const Signature&, const Signature&) = default;
  };

  // An app extension inside the bundle whose signature has the bundle's team.
  struct EmbeddedExtension {
    std::string path;  // standardised, ends in ".appex"
    Signature signature;
    friend bool operator==(const EmbeddedExtension&, const EmbeddedExtension&) = default;
  };

  // Gives the verified signature of the bundle at a path, or nothing.
  using SignatureReader = std::function<std::optional<Signature>(std::string_view bundlePath)>;
  using CancellationCheck = std::function<bool()>;

  // Reason codes of `containerRetentionReason`.
  static constexpr std::string_view containerShared = "container_shared";
  static constexpr std::string_view containerUnverified = "container_unverified";
  static constexpr std::string_view extensionUnverified = "extension_unverified";
  static constexpr std::string_view containerChanged = "container_changed";
  static constexpr std::string_view containerInUse = "container_in_use";

  // At most this many entries of the bundle's plug-in folder are examined.
  static constexpr std::size_t extensionEntryLimit = 128;

  // Builds the identity of `app` from the residual paths the user was shown. The bundle's
  // signature is read only when a residual path lies in a "/Library/Containers/" folder, and is
  // kept only when the bundle is a real folder whose signature names the application's identifier
  // with a team. Extensions must be real folders reached without links, declare an extension
  // point and carry a signature of their own identifier and the bundle's team. `isCancelled` is
  // asked during the extension scan: once it answers true the list stays empty. Never fails: a
  // step that fails leaves its fields empty.
  UninstallTargetIdentity(const InstalledApp& app, const std::vector<std::string>& residualPaths,
                          const SignatureReader& signatureReader,
                          const CancellationCheck& isCancelled = {});
  // The same with `validSignature` as the reader.
  UninstallTargetIdentity(const InstalledApp& app, const std::vector<std::string>& residualPaths,
                          const CancellationCheck& isCancelled = {});
  // An identity without signature, team, groups, extensions or snapshot.
  UninstallTargetIdentity(std::string bundleID, std::string displayName,
                          std::string originalAppPath,
                          const std::vector<std::string>& verifiedResidualPaths);

  // The platform's verified signature of a bundle. Linux verifies none: always nothing.
  [[nodiscard]] static std::optional<Signature> validSignature(std::string_view bundlePath);

  // Nothing when the container may go with the application; otherwise why it stays, the first
  // rule that applies: a group container is shared; a container not among the verified paths,
  // reached through a link, not a direct child of a Containers folder, or without a proving
  // verdict and identifier is unverified; one of another identifier must be a verified extension
  // with matching location and team (else unverified or changed); the verified team must match;
  // an installed owner keeps it in use unless `preview` is set and its only live owner is this
  // very application. The executor and the path gate ask with `preview` false.
  [[nodiscard]] std::optional<std::string> containerRetentionReason(
      const ContainerOwnership& ownership, bool preview) const;

  std::string bundleID;
  std::string displayName;
  std::optional<std::string> signingIdentifier;
  std::optional<std::string> teamIdentifier;
  std::string originalAppPath;
  // The residual paths in a "/Library/Group Containers/" folder, in the order given.
  std::vector<std::string> appGroups;
  // The resolved form of every residual path given.
  std::set<std::string> verifiedResidualPaths;
  std::vector<EmbeddedExtension> embeddedExtensions;
  // The bundle as it was when the identity was built; nothing when it could not be read.
  std::optional<UninstallFileBoundary::Snapshot> mainBundleSnapshot;

  friend bool operator==(const UninstallTargetIdentity&, const UninstallTargetIdentity&) = default;
};

}  // namespace corvane

template <>
struct std::hash<corvane::UninstallTargetIdentity::Signature> {
  std::size_t operator()(
      const corvane::UninstallTargetIdentity::Signature& signature) const noexcept;
};

template <>
struct std::hash<corvane::UninstallTargetIdentity::EmbeddedExtension> {
  std::size_t operator()(
      const corvane::UninstallTargetIdentity::EmbeddedExtension& extension) const noexcept;
};

template <>
struct std::hash<corvane::UninstallTargetIdentity> {
  std::size_t operator()(const corvane::UninstallTargetIdentity& identity) const noexcept;
};
